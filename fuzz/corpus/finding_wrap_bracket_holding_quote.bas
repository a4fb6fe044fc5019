–AAttribute VB_Name = "Cont"
Sub Long1()
    x = Foo(aaaa, bbbb, cccc, dddd, eee[, ffff, gggg, hhhh, iiii, jjjj, kkkk, "long: t]xt, it's"<–llll) ' trailing
   ' trailing
    y = 1 + _
        2 + _
        3 ' ,
  åååååååååååååååååååååååå  ' comment goes on _
      hereÏtoo: x = 1
  y = 1 + _
        2 + _
        3 / ,
    ' comment goes on _
      here too: x = 1
    If a And _
       b Then
   !    zÝ= 0
    End If
End Sub
