VERSION 5.00
Begin {C62A69F0-16DC-11CE-9E98-00AA00574A4F} frmEntry 
   Caption         =   "予算入力"
   ClientHeight    =   3015
   ClientLeft      =   45
   ClientTop       =   375
   ClientWidth     =   4560
   OleObjectBlob   =   "frmEntry.frx":0000
   StartUpPosition =   1  'オーナー フォームの中央
End
Attribute VB_Name = "frmEntry"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = False
Attribute VB_PredeclaredId = True
Attribute VB_Exposed = False
Option Explicit

Private Sub cmdOK_Click()
Dim dept As String, amount As Currency
dept = Trim$(txtDept.Text)
If dept = "" Then
MsgBox "部門を入力してください": txtDept.SetFocus: Exit Sub
End If
amount = CCur(txtAmount.Text) ' 金額
Unload Me
End Sub

Private Sub cmdCancel_Click()
Unload Me
End Sub
