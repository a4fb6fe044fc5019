U﻿Attribute VB_Name = "Bom"
Sub B(): x = 1:  "it's": 
Rem'old:ion
