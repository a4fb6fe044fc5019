æàAttribute VB_Name = "Labels"
Sub L1: y = 2
Msen x = 1: yOptional s As String = "x, y") As Lx As Long, y As String, z
Dim m2(1 To 3s"
Dim x As Long, y As String, z
Dim m2(
Privatÿÿm As Long

' åˆè¨ˆã‚’å‡™ãÿÿD z
Dmmi 2(
End Sub
