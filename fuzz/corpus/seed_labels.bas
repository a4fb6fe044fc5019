Ê‡Attribute VB_Name = "Labels"
Sub L()
On Error GoTo ErrHandler
10 x = 1
20: y = 2
Beep: Beep
Else: x = 3
Exit Sub
ErrHandler:
Resume Next
End Sub
