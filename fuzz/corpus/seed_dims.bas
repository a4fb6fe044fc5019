�Attribute VB_Name = "Dims"
Sub D()
Dim a As Long, b As String, c ' one, two
Dim q As Variant, _
    w As Long
Dim n%, t$, 合計 As Long
Dim Assets As Long, Ask As String
Dim s As String: s = "x: y, z"
End Sub
