# What every test gets: a time limit, so that a test that hangs fails the run
# with its name instead of holding it, and in the Windows build the wine
# session (scripts/wine-session) that runs beside the tests. Each limit is
# several times what the test takes on a busy 2-core machine. Every folder
# that adds tests ends with set_test_limits().
set(_test_seconds_default 120)
set(_test_seconds
  nightjar_tests=300 nightjar_startup_test=300 plughost_tests=300
  author_workflow=300 live_editor=300 release_package=300)

if(WIN32)
  set(_session ${CMAKE_SOURCE_DIR}/scripts/wine-session)
  set(_session_pid ${CMAKE_BINARY_DIR}/wine-session.pid)
  add_test(NAME wine_session_start COMMAND bash ${_session} start ${_session_pid})
  add_test(NAME wine_session_stop COMMAND bash ${_session} stop ${_session_pid})
  set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 120)
  set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)
endif()

# The limits of the tests added in the current folder.
function(set_test_limits)
  get_property(_tests DIRECTORY PROPERTY TESTS)
  foreach(_test IN LISTS _tests)
    set(_seconds ${_test_seconds_default})
    foreach(_limit IN LISTS _test_seconds)
      if(_limit MATCHES "^${_test}=([0-9]+)$")
        set(_seconds ${CMAKE_MATCH_1})
      endif()
    endforeach()
    set_tests_properties(${_test} PROPERTIES TIMEOUT ${_seconds})
    if(WIN32)
      set_property(TEST ${_test} APPEND PROPERTY FIXTURES_REQUIRED wine)
    endif()
  endforeach()
endfunction()
