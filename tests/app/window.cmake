# The calculator window, headless (offscreen platform), and its arithmetic.
find_package(Qt6 REQUIRED COMPONENTS Test)
srccalc_add_test(window_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/windowtestmain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recompute_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/views_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lifecycle_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/layout_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reading_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/steadystate_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/calculator_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unsaved_test.cpp
  LIBS srccalc::window Qt6::Test)
# The plot pieces of a simulation's intervals, their reuse and their caches.
srccalc_add_test(interval_plot_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/plotpieces_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/intervalreuse_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../plot/qt_app_environment.cpp
  LIBS srccalc::window srccalc::engine_testsupport)
# The gain curves, the ZVS map and the Ton solve against the window's own
# steady runs and the step-by-step reference circuit.
srccalc_add_test(gaincurve_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/windowtestmain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gaincurve_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zvsmap_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/operatingrange_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/designview_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gainmarks_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/findton_test.cpp
  LIBS srccalc::window srccalc::batch srccalc::engine_testsupport Qt6::Test)
# The operating-point figures against an exported waveform table and the
# step-by-step reference circuit.
srccalc_add_test(operatingpoint_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/windowtestmain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/operatingpoint_test.cpp
  LIBS srccalc::window srccalc::engine_testsupport)
srccalc_add_test(arithmetic_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/arithmetic_test.cpp
  LIBS srccalc::model)
# The point runner that the curves and maps share, without the engine; it
# and the arithmetic link the model alone, no widget.
srccalc_add_test(pointrunner_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pointrunner_test.cpp
  LIBS srccalc::model)
# The loss budget against the exported waveform table, a stepped turn-off
# edge, the Steinmetz formula and the circuit's power balance.
srccalc_add_test(losses_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/windowtestmain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/losses_test.cpp
  LIBS srccalc::window)
# The recompute object on the model alone: no widget, no window.
srccalc_add_test(recompute_model_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/recomputemodel_test.cpp
  LIBS srccalc::model Qt6::Test)
