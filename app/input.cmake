# Input parsing with field colouring.
add_library(srccalc_input STATIC
  ${CMAKE_CURRENT_LIST_DIR}/inputparse.cpp
)
target_include_directories(srccalc_input PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(srccalc_input PUBLIC srccalc_plot Qt6::Widgets)
