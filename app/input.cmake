# Input parsing with field colouring.
add_library(srccalc_input STATIC
  ${CMAKE_CURRENT_LIST_DIR}/inputparse.cpp
)
add_library(srccalc::input ALIAS srccalc_input)
target_include_directories(srccalc_input PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(srccalc_input PUBLIC srccalc::plot Qt6::Widgets)
