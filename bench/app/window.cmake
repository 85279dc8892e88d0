# Cost of one recompute of the calculator window, per view.
srccalc_add_bench(window_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_bench.cpp
  LIBS srccalc_window)
