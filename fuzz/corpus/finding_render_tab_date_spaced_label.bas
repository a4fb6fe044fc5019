$Attribute VB_Name = "RenderFindings"
Sub Dates()
    d = #1/2	/2001 10:30	:00 AM#	
   again  :  x = 1
  200 :
    s = a + _
      b'glued
End Sub
