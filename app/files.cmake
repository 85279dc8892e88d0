# Parameter files, export and the batch mode.
add_library(srccalc_files STATIC
  ${CMAKE_CURRENT_LIST_DIR}/inifile.cpp
)
target_include_directories(srccalc_files PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(srccalc_files PUBLIC Qt6::Core)
