Attribute VB_Name = "../../etc"
Sub X()
End Sub
