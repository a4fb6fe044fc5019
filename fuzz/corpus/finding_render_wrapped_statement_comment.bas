%AAttribute VB_Name = "RenderWrap"
Sub Wrap()
    total = first_value_in_the_list + second_value_in_the_list + third_value_in_the_list'sum
    if total=>1 then call report()   ' go
else total = -  1
End Sub
