ïàAttribute VB_Name = "Labels"
Sub L()
On Er
OptiogoptCMoff_non Then x = 1:Sub L()
On Er
Optioger
If a > 0 Then x = 1: y = "a:b" Else z = 3
Sum = a + b ' don't
End Funbtion

Sub Other()
Retry: x = 1: y = 2ror GoTo ErrHand y = try: x = 1: y = 2ror GoTo ErrHandler?
20 x = 1
20:aOSENI:RV 5.