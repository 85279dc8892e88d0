# The calculator window, its pictures and the program's start.
find_package(Qt6 REQUIRED COMPONENTS Svg SvgWidgets Concurrent)

# The calculator without widgets: inputs as typed -> parameters and the
# unreadable fields as data -> the views' runs, the steady-state check, the
# operating point, the design curves and maps and the workers that compute
# them. The batch mode's numbers need nothing else.
add_library(srccalc_model STATIC
  ${CMAKE_CURRENT_LIST_DIR}/arithmetic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/operatingpoint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/losses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/steadystate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/calculator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gaincurve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pointrunner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zvsmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/operatingrange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recompute.cpp
)
add_library(srccalc::model ALIAS srccalc_model)
target_include_directories(srccalc_model PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(srccalc_model PUBLIC
  srccalc::engine srccalc::input srccalc::files Qt6::Concurrent)

add_library(srccalc_window STATIC
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow.h
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/anchorlayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/application.cpp
  ${CMAKE_CURRENT_LIST_DIR}/messagereport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/operatingpanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/losschart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plotpicture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fieldhelp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/secondarytwin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/findton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/intervalplot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/designview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainwindowdesign.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainwindowinputs.cpp
)
add_library(srccalc::window ALIAS srccalc_window)
target_include_directories(srccalc_window PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(srccalc_window PUBLIC
  srccalc::model srccalc::engine srccalc::plot srccalc::input Qt6::Widgets Qt6::Svg Qt6::SvgWidgets
  Qt6::Concurrent)
qt_add_resources(srccalc_window pictures
  PREFIX /pictures
  BASE ${CMAKE_CURRENT_LIST_DIR}/resources
  FILES
    ${CMAKE_CURRENT_LIST_DIR}/resources/circuit.svg
    ${CMAKE_CURRENT_LIST_DIR}/resources/circuitu.svg
    ${CMAKE_CURRENT_LIST_DIR}/resources/legendtime.svg
    ${CMAKE_CURRENT_LIST_DIR}/resources/legendloss.svg
)

add_executable(srccalc ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(srccalc PRIVATE srccalc::window)
