Uï»¿Attribute VB_Name = "Bom"
Sub B _: x = 2: E)d Sub
Rem old: comment
Function C(ffff) As Str= "Bom"
Sut's": Attribute VBEnd Fun_Name = "Latin"
Sub S Safé: ok" ubction

