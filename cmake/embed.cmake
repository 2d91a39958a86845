# Turns a text file into a C++ header holding it as a string constant, so that
# the built-in Lua class texts stay readable Lua files in the tree and are
# compiled into the library.
#   cmake -DIN=file.lua -DOUT=file.h -DNAME=symbol -P embed.cmake
file(READ "${IN}" _hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
file(WRITE "${OUT}.tmp"
  "// Generated from ${IN}; edit that file instead.\n#pragma once\n"
  "static const char ${NAME}[] = {${_bytes}0x00};\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
