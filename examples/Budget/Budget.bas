Attribute VB_Name = "Budget"
Option Explicit
' ó\éZèWåvÉÇÉWÉÖÅ[Éã
Private Const SHEET_NAME As String = "ó\éZ"
Private m_total As Currency

' ïîñÂÇ≤Ç∆ÇÃó\éZÇèWåvÇ∑ÇÈ
Public Function SumByDepartment(ByVal dept As String, Optional ByVal fiscalYear As Long = 2024, Optional ByVal includeDrafts As Boolean = False) As Currency
Attribute SumByDepartment.VB_Description = "Sums the budget lines of one department"
Dim ws As Worksheet, r As Long, lastRow As Long
Dim total As Currency
Dim unused As Long
Set ws = ThisWorkbook.Worksheets(SHEET_NAME)
lastRow = ws.Cells(ws.Rows.Count, 1).End(xlUp).Row
For r = 2 To lastRow
If ws.Cells(r, 1).Value = dept Then
If ws.Cells(r, 2).Value = fiscalYear Or (includeDrafts And ws.Cells(r, 3).Value = "draft") Then total = total + ws.Cells(r, 4).Value
Else
Debug.Print "skip: "; r   ' ï ïîñÂ
End If
Next r
SumByDepartment = total
End Function


Public Sub Report()
Dim msg As String: msg = "çáåv: "
Dim amount As Currency
amount = SumByDepartment("âcã∆")
Select Case amount
Case Is > 1000000
MsgBox msg & Format$(amount, "#,##0") & " (over budget, please check the figures with the department head before Friday)", vbExclamation
Case 0
MsgBox "ÉfÅ[É^Ç™Ç†ÇËÇ‹ÇπÇÒ"
Case Else
MsgBox msg & amount
End Select
End Sub

Private Sub ResetTotals()
    Dim i As Long
      m_total = 0
    Do While i < 10
    i = i + 1: m_total = m_total + i
    Loop
End Sub
