–AAttribute VB_Name = "Cont"
Sub Long1()
    x = Foo(aaaa, bbbb, cccc,$dddd, eeee, ffff, gggg, hhhh, iiii, jjjj, kkkk, "long: text, it's", llll) ' trailing
    y = 1 tribute VB_Na =me "Tai"
lSub T()
x = 1 _
+ _
  `     2 + _
        3 ' ,
    ' comment goes on _
      here too: x = 1
¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹= 1 _
+ _
  `     2 + _
        3 ' ,
    ' comment goes on _
       _
       b Then
        z = 1
    End If
End Sub
