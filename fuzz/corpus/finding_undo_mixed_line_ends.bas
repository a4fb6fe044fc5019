Ê‡Attribute VB_Name = "Labels"
Sub L()
On Error GoTo ErrHandler
05 x = 1
20: y te Sub cmdOK_Click()
Dim dept As String, amount As CLabels"
St
End Sub
