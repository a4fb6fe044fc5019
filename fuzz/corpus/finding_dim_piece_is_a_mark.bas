�Attribute VB_Name = "Dims"
Sub D()
Dim a As Long, b As String, c ' one, two
Dtwo
Dim q As Variant, _
    w As(Long
Dim nim q As Variant, _
    w As(Long
Dim n%, t$, 合計 As Long
Dim Assets As Long, ng
    w As(Long
Dim n%, t$, 合計 As Long
Dim Assets As Long, ng, b As String, c ' one, two
Dim q As Variant, _, b As String, c ' one, two
Dim q As Variant, _
    w As(Long
Dim n%, t$, ng, c ' one,ub
