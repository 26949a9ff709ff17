# cmake -DOUT=file -DPARTS="a;b;c" -P join.cmake: the parts one after the
# other in OUT.
file(WRITE ${OUT}.part "")
foreach(part ${PARTS})
  file(READ ${part} text)
  file(APPEND ${OUT}.part "${text}")
endforeach()
file(RENAME ${OUT}.part ${OUT})
