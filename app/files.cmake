# Parameter files, export and the batch mode.

# The pieces that know nothing of the window: the INI reader and writer, the
# parameter set, the export's folder, name and write, and the JSON text.
add_library(srccalc_files STATIC
  ${CMAKE_CURRENT_LIST_DIR}/atomicwrite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inifile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paramset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exportfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jsonwriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/batchoptions.cpp
)
add_library(srccalc::files ALIAS srccalc_files)
target_link_libraries(srccalc_files PRIVATE srccalc::warnings)
target_include_directories(srccalc_files PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(srccalc_files PUBLIC srccalc::core srccalc::notation Qt6::Core)

# The window's menu and Export button call these; they know its controls.
target_sources(srccalc_window PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/paramfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exportpage.cpp
)
target_link_libraries(srccalc_window PUBLIC srccalc::files)

# srccalc --batch: the window's load, recompute and export without a display.
add_library(srccalc_batch STATIC
  ${CMAKE_CURRENT_LIST_DIR}/batch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/batchreport.cpp
)
add_library(srccalc::batch ALIAS srccalc_batch)
target_link_libraries(srccalc_batch PRIVATE srccalc::warnings)
target_link_libraries(srccalc_batch PUBLIC srccalc::window srccalc::files)
target_link_libraries(srccalc PRIVATE srccalc::batch)
