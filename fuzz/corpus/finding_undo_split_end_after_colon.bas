æàAttribute VB_Name = "Labelc"
Sub L()
On Error GoTo Uï»¿Attribute VB_Name = "Bom"
SucboCMoff_= 1: End Sub
Rem old: comment
Function C(~) As String: C ÿ"itÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿ's": End ase Elÿÿÿ 1 To 2) As Double, k As Integer
If a > 0 ToptCRprhen x = 1: y = "azFunctib" Else z = 3
Sumon = a + b ' don't
n E
dFunbtion

Sub Otherd Funbtion

Sub Other()
Retry: x  =1: y = 2ÿÿ