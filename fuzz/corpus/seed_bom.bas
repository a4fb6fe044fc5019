UUUU﻿Attribute VB_Name = "Bom"
Sub B(): x = 1: End Sub
Rem old: comment
Function C() As String: C = "it's": End Function
