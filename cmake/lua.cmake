# Lua 5.1.5 from the release tarball unpacked by scripts/setup.sh, changed by
# the patches in cmake/lua-patches and built as a static library compiled as
# C++ (so that a Lua error unwinds C++ frames).
#
# Every cmake/lua-patches/NN-name.patch is applied, in name order, to a fresh
# copy of the release sources at configure time, so configuring again never
# applies a patch twice; adding or changing a patch configures again by itself.
# A patch is a unified diff with paths a/src/<file> and b/src/<file> made
# against the sources as the patches before it leave them; text before the
# first "---" line says why the change exists.
set(LUA_SOURCE_DIR "${CMAKE_SOURCE_DIR}/build/deps/lua-5.1.5" CACHE PATH "Unpacked Lua 5.1.5 release")
if(NOT EXISTS "${LUA_SOURCE_DIR}/src/lua.h")
  message(FATAL_ERROR "Lua source not found in ${LUA_SOURCE_DIR}: run scripts/setup.sh")
endif()
find_program(PATCH_PROGRAM patch)
if(NOT PATCH_PROGRAM)
  message(FATAL_ERROR "the patch program is needed to build Lua: run scripts/setup.sh")
endif()

set(_lua_work "${CMAKE_BINARY_DIR}/lua-patched")
file(REMOVE_RECURSE "${_lua_work}")
file(GLOB _lua_files "${LUA_SOURCE_DIR}/src/*.c" "${LUA_SOURCE_DIR}/src/*.h")
file(COPY ${_lua_files} DESTINATION "${_lua_work}/src")
file(GLOB _lua_patches CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/cmake/lua-patches/*.patch")
list(SORT _lua_patches)
foreach(_p IN LISTS _lua_patches)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_p}")
  execute_process(
    COMMAND "${PATCH_PROGRAM}" -p1 --batch --silent --no-backup-if-mismatch -r - -i "${_p}"
    WORKING_DIRECTORY "${_lua_work}"
    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "Lua patch ${_p} does not apply:\n${_out}")
  endif()
endforeach()

# Copied on only where the text changed, so configuring again rebuilds nothing.
set(_lua_src "${CMAKE_BINARY_DIR}/lua-src")
file(GLOB _lua_patched "${_lua_work}/src/*.c" "${_lua_work}/src/*.h")
foreach(_f IN LISTS _lua_patched)
  get_filename_component(_n "${_f}" NAME)
  configure_file("${_f}" "${_lua_src}/${_n}" COPYONLY)
endforeach()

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
# Numbers become text through support/number_text (the 30-number-text patch).
target_link_libraries(lua51 PUBLIC number_text)
