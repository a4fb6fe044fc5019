ffffAttribute VB_Name = "Ltin"
Sub S= "Ltin"Public Su–AAttribute VB_Name = "Cont"
Sub Long1hhh, iiii, jjjj, kkkk it's", lling*    y = 1 + _
        2 + _
           3 ' ,
    ' co3 ' ,
optCRpr    ' comment goes on _

        2 + _ÿÿÿÿÿÿÿÿÿÿÿÿb
Su nb S()
s = "café: ok" ' n'é
End ()
s = "café: ok" ' n'éÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿ
           3 ' ,
    ' co3 ' ,
optCRpr    ' comment goes on _
      he
End Subatin"re too: 
)ux = 1
    If a And _
    