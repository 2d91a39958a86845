# The release: one archive a Moray user downloads, from the dist folder's
# files, the guides and the licence texts of what the binaries hold:
#   cmake --build build/win --target package
# writes build/win/nightjar-verbatim-annex-VERSION-win32.zip (the layout is
# in cmake/release_zip.py). The archive is written by our own step rather
# than by CPack: CPack's ZIP generator takes the entries in the order the file
# system lists them and writes each entry's local time, so two builds of one
# commit would not give the same bytes.
set(RELEASE_ZIP ${CMAKE_BINARY_DIR}/${RELEASE_NAME}-${PROJECT_VERSION}-win32.zip
    CACHE INTERNAL "the release archive")

# The licence texts: Lua's from its release, zlib's from the notice in its
# header, the compiler runtime's and the header-only libraries' from the
# Debian packages they come from.
list(GET ZLIB_INCLUDE_DIRS 0 _zlib_include)
set(_licences
  LUA.txt=${LUA_SOURCE_DIR}/COPYRIGHT
  ZLIB.txt=${_zlib_include}/zlib.h
  GCC-RUNTIME.txt=/usr/share/doc/gcc-mingw-w64-base/copyright
  MINGW-W64.txt=/usr/share/doc/mingw-w64-common/copyright
  NLOHMANN-JSON.txt=/usr/share/doc/nlohmann-json3-dev/copyright
  STB.txt=/usr/share/doc/libstb-dev/copyright)
set(_licence_args)
foreach(_licence IN LISTS _licences)
  string(REGEX REPLACE "^[^=]*=" "" _file ${_licence})
  if(NOT EXISTS ${_file})
    message(FATAL_ERROR "${_file} is missing, a licence text the release ships: run scripts/setup.sh")
  endif()
  list(APPEND _licence_args --licence ${_licence})
endforeach()

add_custom_target(package
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/release_zip.py --dist ${DIST_DIR} --source ${CMAKE_SOURCE_DIR}
          --name ${RELEASE_NAME} --version ${PROJECT_VERSION} ${_licence_args} -o ${RELEASE_ZIP}
  VERBATIM)
add_dependencies(package dist)
