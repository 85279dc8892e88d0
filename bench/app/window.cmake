# Cost of one recompute of the calculator window, per view.
srccalc_add_bench(window_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/windowbenchmain.cpp
  LIBS srccalc::window)
# The design curves: a gain family and a Ton solve.
srccalc_add_bench(gain_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gain_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/windowbenchmain.cpp
  LIBS srccalc::window)
# Every result of a set of recomputes, bit for bit, to compare two builds
# (check-identical.sh).
add_executable(srccalc-resultsdump ${CMAKE_CURRENT_LIST_DIR}/resultsdump.cpp)
target_link_libraries(srccalc-resultsdump PRIVATE srccalc::warnings)
target_link_libraries(srccalc-resultsdump PRIVATE srccalc::window)
