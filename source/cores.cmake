# cores.cmake -- the library's algorithm cores as a static library of their
# own, zovormel_cores: plain C++ over spans and string views, compiled
# without Tcl's include path, so that a Tcl type in a core does not compile.
# The loadable module, the unit tests and the core fuzzers
# (tests/fuzz/cores) all link it.
#
#   zv_core_sources(<var>)      the core sources (absolute paths)
#   zv_add_cores(<target>)      the static library of them
#
# A core is a file whose name matches one of the patterns below, its fast
# paths (crc_x86.cpp and the like) included; every other source under
# source/ is Tcl glue and goes into the module.

set(ZV_CORE_PATTERNS
  binary/byteorder*.cpp
  binary/cpu_x86*.cpp
  binary/crc*.cpp
  binary/hexdump_core*.cpp
  binary/sha256*.cpp
  binary/xtea*.cpp
  control/pass_count*.cpp
  internal/prefix_match*.cpp
  lists/concat_text*.cpp
  lists/index_core*.cpp
  lists/sorted_set*.cpp
  options/options_core*.cpp)
set(ZV_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR})

function(zv_core_sources var)
  set(globs)
  foreach(pattern ${ZV_CORE_PATTERNS})
    list(APPEND globs ${ZV_SOURCE_ROOT}/${pattern})
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  list(SORT sources)
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

function(zv_add_cores target)
  zv_core_sources(sources)
  add_library(${target} STATIC ${sources})
  # Only the source folder: tcl.h is not on this library's path, and its
  # include guard is set so that not even <tcl8.6/tcl.h> brings it in.
  target_include_directories(${target} PUBLIC ${ZV_SOURCE_ROOT})
  target_compile_definitions(${target} PRIVATE _TCL)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()
