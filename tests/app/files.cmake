srccalc_add_test(inifile_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/inifile_test.cpp LIBS srccalc::files)

srccalc_add_test(atomicwrite_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/atomicwrite_test.cpp LIBS srccalc::files)

# The export's folder, name, deletion and write, in both number locales.
srccalc_add_test(exportfile_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/exportfile_test.cpp
  LIBS srccalc::files)

find_package(Qt6 REQUIRED COMPONENTS Test)
# Parameter files and the Export page in the window, headless.
srccalc_add_test(paramfile_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/windowtestmain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/paramfile_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exportpage_test.cpp
  LIBS srccalc::window Qt6::Test)

# The batch mode: its parts in this process, and the built program run as
# a script runs it.
srccalc_add_test(batch_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/windowtestmain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/batch_test.cpp
  LIBS srccalc::batchwindow Qt6::Test)
target_compile_definitions(batch_test PRIVATE SRCCALC_BINARY="$<TARGET_FILE:srccalc>"
  SRCCALC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(batch_test srccalc)

# The installed program finds the window program it hands pictures to.
add_test(NAME installed_program_finds_its_window
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/installed
          -DINI=${PROJECT_SOURCE_DIR}/bench/spice/default.ini -P ${CMAKE_CURRENT_LIST_DIR}/installed.cmake)
set_tests_properties(installed_program_finds_its_window PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=C.UTF-8")
