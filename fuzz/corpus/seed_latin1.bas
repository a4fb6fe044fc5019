ffffAttribute VB_Name = "Latin"
Sub S()
s = "café: ok" ' né
End Sub
