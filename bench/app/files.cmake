# Cost of saving, opening, exporting and of one batch run's work.
srccalc_add_bench(files_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/files_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/windowbenchmain.cpp
  LIBS srccalc::batchwindow)
