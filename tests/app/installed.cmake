# Run by the test "installed_program_finds_its_window": installs the build
# into a fresh prefix and runs the installed srccalc for a picture, which only
# the window program can draw. Fails when srccalc does not find the window
# program where the install put it.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DINI=... -P installed.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE Installed OUTPUT_QUIET)
if(NOT Installed EQUAL 0)
  message(FATAL_ERROR "the install failed: ${Installed}")
endif()
execute_process(COMMAND "${PREFIX}/bin/srccalc" --batch "${INI}" --png "${PREFIX}/p.png"
                RESULT_VARIABLE Exit OUTPUT_VARIABLE Out ERROR_VARIABLE Err)
if(NOT Exit EQUAL 0 OR NOT EXISTS "${PREFIX}/p.png" OR NOT Out MATCHES "\"operating_point\"")
  message(FATAL_ERROR "the installed srccalc drew no picture (exit ${Exit}): ${Err}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
