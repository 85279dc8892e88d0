# srccalc_require_link(LIBRARY DIRECTORY): stops the configure step when a
# library, module or program defined in DIRECTORY or below it does not link
# LIBRARY itself. The warning flags live on srccalc::warnings; a target that
# forgot it would build quietly without them.
function(srccalc_require_link Library Dir)
  get_property(Targets DIRECTORY "${Dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(Target IN LISTS Targets)
    get_target_property(Type ${Target} TYPE)
    if(Type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      get_target_property(Links ${Target} LINK_LIBRARIES)
      if(NOT Links OR NOT Library IN_LIST Links)
        message(FATAL_ERROR "${Target} (${Dir}) does not link ${Library}")
      endif()
    endif()
  endforeach()
  get_property(Subdirectories DIRECTORY "${Dir}" PROPERTY SUBDIRECTORIES)
  foreach(Subdirectory IN LISTS Subdirectories)
    srccalc_require_link(${Library} "${Subdirectory}")
  endforeach()
endfunction()
