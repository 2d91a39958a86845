# The release's version in every shipped binary: add_version_info(TARGET
# "description") gives the target a version resource with the project's
# version (project(... VERSION) in the top CMakeLists.txt, the one place it
# is set), which Windows shows in the file's properties.
set(RELEASE_VERSION_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/version_info.rc.in)

function(add_version_info target description)
  get_target_property(_type ${target} TYPE)
  get_target_property(_output ${target} OUTPUT_NAME)
  if(NOT _output)
    set(_output ${target})
  endif()
  set(VERSION_NAME ${_output})
  set(VERSION_DESCRIPTION "${description}")
  if(_type STREQUAL "EXECUTABLE")
    set(VERSION_FILE ${_output}.exe)
    set(VERSION_FILETYPE VFT_APP)
  else()
    set(VERSION_FILE ${_output}.dll)
    set(VERSION_FILETYPE VFT_DLL)
  endif()
  set(_parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH} 0)
  list(TRANSFORM _parts REPLACE "^$" "0")
  list(JOIN _parts "," VERSION_COMMAS)
  set(_rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${RELEASE_VERSION_TEMPLATE} ${_rc} @ONLY)
  target_sources(${target} PRIVATE ${_rc})
endfunction()
