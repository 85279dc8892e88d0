# Cost of saving, opening, exporting and of one batch run's work.
srccalc_add_bench(files_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/files_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/windowbenchmain.cpp
  LIBS srccalc::batchwindow)
# Wall time of whole processes: the batch mode's start-up against the floor,
# an empty Qt Core program.
add_executable(srccalc-emptycore ${CMAKE_CURRENT_LIST_DIR}/emptycore.cpp)
target_link_libraries(srccalc-emptycore PRIVATE srccalc::warnings Qt6::Core)
srccalc_add_bench(startup_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
target_compile_definitions(startup_bench PRIVATE SRCCALC_PROGRAM="$<TARGET_FILE:srccalc>"
  SRCCALC_EMPTY_CORE="$<TARGET_FILE:srccalc-emptycore>" SRCCALC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(startup_bench srccalc srccalc-emptycore)
