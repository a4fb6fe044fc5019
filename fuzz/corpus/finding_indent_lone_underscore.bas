ñAAttribute VB_Name = "Cont"
Sub Long1()
    x = Foo(aaaa, bbbb, cccc, dddd, eeee, ffff, gggg, hhhh, iiii, jjjj, kkkk it's", lling
    y = 1 + _
        2 + _
        3 ' ,
    _
        3 ' ,
    ' comment goes on _
      here too: x = 1
    If a And _
 z =ÂŒÚıﬂﬂ"ﬂEnd If
End Sub
