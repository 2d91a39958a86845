# Lua 5.1.5 from the release tarball unpacked by scripts/setup.sh, built as a
# static library compiled as C++ (so that a Lua error unwinds C++ frames) and
# with numbers written as %.16g, the number-to-text rule of the scripts.
set(LUA_SOURCE_DIR "${CMAKE_SOURCE_DIR}/build/deps/lua-5.1.5" CACHE PATH "Unpacked Lua 5.1.5 release")
if(NOT EXISTS "${LUA_SOURCE_DIR}/src/lua.h")
  message(FATAL_ERROR "Lua source not found in ${LUA_SOURCE_DIR}: run scripts/setup.sh")
endif()

set(_lua_src "${CMAKE_BINARY_DIR}/lua-src")
file(GLOB _lua_files "${LUA_SOURCE_DIR}/src/*.c" "${LUA_SOURCE_DIR}/src/*.h")
foreach(_f IN LISTS _lua_files)
  get_filename_component(_n "${_f}" NAME)
  configure_file("${_f}" "${_lua_src}/${_n}" COPYONLY)
endforeach()
file(READ "${LUA_SOURCE_DIR}/src/luaconf.h" _conf)
string(REPLACE "#define LUA_NUMBER_FMT\t\t\"%.14g\"" "#define LUA_NUMBER_FMT\t\t\"%.16g\"" _conf "${_conf}")
if(NOT _conf MATCHES "%.16g")
  message(FATAL_ERROR "could not set LUA_NUMBER_FMT in luaconf.h")
endif()
file(WRITE "${_lua_src}/luaconf.h.new" "${_conf}")
configure_file("${_lua_src}/luaconf.h.new" "${_lua_src}/luaconf.h" COPYONLY)

set(_lua_core lapi lcode ldebug ldo ldump lfunc lgc llex lmem lobject lopcodes lparser
  lstate lstring ltable ltm lundump lvm lzio lauxlib lbaselib lmathlib lstrlib ltablib)
set(_lua_sources)
foreach(_m IN LISTS _lua_core)
  list(APPEND _lua_sources "${_lua_src}/${_m}.c")
endforeach()
set_source_files_properties(${_lua_sources} PROPERTIES LANGUAGE CXX)
add_library(lua51 STATIC ${_lua_sources})
target_include_directories(lua51 PUBLIC "${_lua_src}")
target_compile_options(lua51 PRIVATE -w)
