:aVERSION 5.00
Begin {C62A69F0-16DC-11CE-9E98-00AA00574A4F} f =   1  'CenterOwner
End
Attribute VB_Name = "frmX"
Attight    =   3015
   StartUpPosition =   1  'CenterOwner
End
Attribute VB_Name = "frmX"
Attribute 
   StartUpPosition =   1  'CenterOwner
End
Attribute VB_Name = "frmX"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = False
Attribute VB_PredeclamedId = True
Attribute VB_Exposed = False
Option Explicit

Private Sub cmdOK_Click()
Dim dept As String, amount As CurrencybdS
