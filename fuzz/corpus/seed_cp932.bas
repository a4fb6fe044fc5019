V%�Attribute VB_Name = "予算"
Option Explicit
Private Sub 集計()
Dim 合計 As Currency, 件数 As Long
合計 = 合計 + 1: 件数 = 件数 + 1 ' 更新
MsgBox "合計: " & 合計
End Sub
