:aVERSION 5.00
Begin {C62A69F0-16DC-11CE-9E98-00AA00574A4F} frmX 
   Caption         =   "“ü—Í"
   ClientHeight    =   3015
   StartUpPosition =   1  'CenterOwner
End
Attribute VB_Name = "frmX"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = False
Attribute VB_PredeclaredId = True
Attribute VB_Exposed = False
Option Explicit

Private Sub cmdOK_Click()
Dim dept As String, amount As Currency
If dept = "" Then
MsgBox "•”–å‚ð“ü—Í‚µ‚Ä‚­‚¾‚³‚¢": txtDept.SetFocus: Exit Sub
End If
End Sub
