# Every GoogleTest executable of tests/ is registered with CTest here, one
# way. Without QT each case is a test of its own, named
# "<target>.<Suite>.<Case>", so that `ctest -R <target>` runs the
# executable's cases and `ctest -R <Case>` one of them. With QT (a test of
# the window, on the offscreen platform) the executable runs whole as test
# <target>, with a private runtime folder and the ENVIRONMENT given; run it
# directly with --gtest_filter for one case. QT CASES runs each case on its
# own too, for tests that time a wait from the process's start (CMake 3.25's
# discovery passes only one variable on, the platform). The two executables
# that need a display server of their own around the whole run (tests/e2e's
# desktop tests, tests/ui's window manager tests) are registered with it.
include(GoogleTest)

function(events_add_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "QT;CASES" "" "ENVIRONMENT")
  if(NOT arg_QT)
    gtest_discover_tests(${target} TEST_PREFIX "${target}." DISCOVERY_TIMEOUT 60)
  elseif(arg_CASES)
    gtest_discover_tests(${target} TEST_PREFIX "${target}." DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  else()
    set(runtime ${CMAKE_CURRENT_BINARY_DIR}/${target}-runtime)
    file(MAKE_DIRECTORY ${runtime})
    file(CHMOD ${runtime} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${runtime};${arg_ENVIRONMENT}")
  endif()
endfunction()
