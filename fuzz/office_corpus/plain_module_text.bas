Attribute VB_Name = "Module1"
Option Explicit

' Totals of the sheet
Public Sub Totals()
    Dim i As Long, total As Double
    For i = 1 To 10
        total = total + Cells(i, 1).Value
    Next i
    MsgBox "Total: " & total
End Sub
