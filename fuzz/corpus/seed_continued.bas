–AAttribute VB_Name = "Cont"
Sub Long1()
    x = Foo(aaaa, bbbb, cccc, dddd, eeee, ffff, gggg, hhhh, iiii, jjjj, kkkk, "long: text, it's", llll) ' trailing
    y = 1 + _
        2 + _
        3 ' c
    ' comment goes on _
      here too: x = 1
    If a And _
       b Then
        z = 1
    End If
End Sub
