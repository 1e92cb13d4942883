# cores.cmake -- the library's algorithm cores as a static library of their
# own, zovormel_cores: plain C++ over spans and string views, compiled
# without Tcl's include path, so that a Tcl type in a core does not compile.
# The loadable module, the unit tests and the core fuzzers
# (tests/fuzz/cores) all link it.
#
#   zv_core_sources(<var>)      the core sources (absolute paths)
#   zv_core_headers(<var>)      the core headers (absolute paths)
#   zv_add_cores(<target>)      the static library of them
#
# A core is a file whose name carries "_core": NAME_core.h, NAME_core.cpp
# and its fast paths NAME_core_ARCH.cpp (crc_core_x86.cpp and the like).
# Every other source under source/ is Tcl glue and goes into the module.
# A core includes the standard library and other cores only; every core
# header is also compiled on its own, with the flags of the cores.

set(ZV_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR})

function(zv_core_sources var)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ZV_SOURCE_ROOT}/*_core.cpp ${ZV_SOURCE_ROOT}/*_core_*.cpp)
  list(SORT sources)
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

function(zv_core_headers var)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${ZV_SOURCE_ROOT}/*_core.h)
  list(SORT headers)
  set(${var} ${headers} PARENT_SCOPE)
endfunction()

# Fails the configure when a core names a project header that is not a core
# (the glue, Tcl's headers through it, or tcl.h itself).
function(zv_check_core_includes)
  zv_core_sources(sources)
  zv_core_headers(headers)
  foreach(file ${sources} ${headers})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${includes})
      if(line MATCHES "[<\"](tcl[A-Za-z]*\\.h|internal/[^>\"]*)[>\"]")
        message(FATAL_ERROR "${file}: a core includes no Tcl glue (${CMAKE_MATCH_1})")
      endif()
      if(line MATCHES "\"([^\"]+)\"")
        set(named ${CMAKE_MATCH_1})
        if(NOT named MATCHES "_core\\.h$")
          message(FATAL_ERROR "${file}: a core includes only other cores (\"${named}\")")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

function(zv_add_cores target)
  zv_check_core_includes()
  zv_core_sources(sources)
  # Each core header alone, so that a header-only core is held to the same
  # rule as the others (and names every header it needs).
  zv_core_headers(headers)
  set(alone)
  foreach(header ${headers})
    file(RELATIVE_PATH name ${ZV_SOURCE_ROOT} ${header})
    string(REPLACE "/" "_" stem ${name})
    set(probe ${CMAKE_CURRENT_BINARY_DIR}/core_headers/${stem}.cpp)
    set(text "#include \"${name}\"\n")
    if(EXISTS ${probe})
      file(READ ${probe} old)
    else()
      set(old "")
    endif()
    if(NOT old STREQUAL text)
      file(WRITE ${probe} ${text})
    endif()
    list(APPEND alone ${probe})
  endforeach()
  add_library(${target} STATIC ${sources} ${alone})
  # Only the source folder: tcl.h is not on this library's path, and its
  # include guard is set so that not even <tcl8.6/tcl.h> brings it in.
  target_include_directories(${target} PUBLIC ${ZV_SOURCE_ROOT})
  target_compile_definitions(${target} PRIVATE _TCL)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()
