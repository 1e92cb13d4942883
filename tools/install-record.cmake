# install-record.cmake -- what one install wrote, for the uninstall of it.
#
# Included twice by the build's install script (cmake --install, make
# install): with ZV_RECORD_STEP "begin" before anything is installed, it
# notes which folders of the package's path are missing under
# $DESTDIR/prefix; with "end", it writes ZV_RECORD_DIR/<key>.txt, where the
# key names DESTDIR and the prefix together:
#
#   destdir=<DESTDIR, absolute, or empty>
#   prefix=<CMAKE_INSTALL_PREFIX>
#   file=<a file written, with DESTDIR>        one line for each
#   folder=<a folder made, with DESTDIR>       deepest first
#
# A later install into the same place adds to the record.  Run as a script
# (cmake -DBUILD=dir [-DDESTDIR=dir] [-DPREFIX=dir] -P install-record.cmake)
# it is the uninstall: it removes what the record of that DESTDIR and prefix
# lists (the prefix defaults to the build's CMAKE_INSTALL_PREFIX), then the
# record; without a record it removes nothing and fails.

function(zv_record_key destdir prefix out)
  string(MD5 key "${destdir}|${prefix}")
  set(${out} ${key} PARENT_SCOPE)
endfunction()

function(zv_absolute_destdir out)
  set(d "$ENV{DESTDIR}")
  if(DEFINED DESTDIR)
    set(d "${DESTDIR}")
  endif()
  if(NOT d STREQUAL "")
    get_filename_component(d "${d}" ABSOLUTE)
  endif()
  set(${out} "${d}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND NOT ZV_RECORD_STEP)
  # ---- the uninstall --------------------------------------------------------
  if(NOT BUILD)
    message(FATAL_ERROR "uninstall: no build folder given (-DBUILD=dir)")
  endif()
  zv_absolute_destdir(destdir)
  if(NOT DEFINED PREFIX OR PREFIX STREQUAL "")
    file(STRINGS "${BUILD}/CMakeCache.txt" line REGEX "^CMAKE_INSTALL_PREFIX:[A-Z]+=")
    string(REGEX REPLACE "^[^=]*=" "" PREFIX "${line}")
  else()
    get_filename_component(PREFIX "${PREFIX}" ABSOLUTE)
  endif()
  zv_record_key("${destdir}" "${PREFIX}" key)
  set(record "${BUILD}/install-records/${key}.txt")
  if(NOT EXISTS "${record}")
    message(FATAL_ERROR "uninstall: nothing installed from ${BUILD} into prefix ${PREFIX}"
                        " under DESTDIR \"${destdir}\" (no record ${record})")
  endif()
  file(STRINGS "${record}" lines)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^file=(.+)$")
      continue()
    endif()
    set(f "${CMAKE_MATCH_1}")
    if(EXISTS "${f}" OR IS_SYMLINK "${f}")
      message(STATUS "removing ${f}")
      file(REMOVE "${f}")
    endif()
  endforeach()
  # The folders the install made, deepest first, each while it is empty.
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^folder=(.+)$")
      continue()
    endif()
    set(dir "${CMAKE_MATCH_1}")
    if(NOT IS_DIRECTORY "${dir}")
      continue()
    endif()
    file(GLOB left "${dir}/*" "${dir}/.*")
    list(FILTER left EXCLUDE REGEX "/\\.\\.?$")
    if(left)
      message(STATUS "keeping ${dir}: it holds files the install did not write")
    else()
      message(STATUS "removing ${dir}/")
      file(REMOVE_RECURSE "${dir}")
    endif()
  endforeach()
  file(REMOVE "${record}")
  return()
endif()

zv_absolute_destdir(ZV_RECORD_DESTDIR)
if(ZV_RECORD_STEP STREQUAL "begin")
  # The package's folder and each parent up to the first that exists.
  set(ZV_RECORD_MADE)
  set(dir "${ZV_RECORD_DESTDIR}${CMAKE_INSTALL_PREFIX}/${ZV_INSTALL_FOLDER}")
  get_filename_component(dir "${dir}" ABSOLUTE)
  while(NOT IS_DIRECTORY "${dir}")
    list(APPEND ZV_RECORD_MADE "${dir}")
    get_filename_component(parent "${dir}" DIRECTORY)
    if(parent STREQUAL dir)
      break()
    endif()
    set(dir "${parent}")
  endwhile()
elseif(ZV_RECORD_STEP STREQUAL "end")
  zv_record_key("${ZV_RECORD_DESTDIR}" "${CMAKE_INSTALL_PREFIX}" key)
  set(record "${ZV_RECORD_DIR}/${key}.txt")
  set(files)
  set(folders)
  if(EXISTS "${record}")
    file(STRINGS "${record}" lines)
    foreach(line IN LISTS lines)
      if(line MATCHES "^file=(.+)$")
        list(APPEND files "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^folder=(.+)$")
        list(APPEND folders "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()
  # The manifest lists what was installed without DESTDIR.
  foreach(f IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    string(FIND "${f}" "${ZV_RECORD_DESTDIR}/" at)
    if(NOT ZV_RECORD_DESTDIR STREQUAL "" AND NOT at EQUAL 0)
      set(f "${ZV_RECORD_DESTDIR}${f}")
    endif()
    list(APPEND files "${f}")
  endforeach()
  list(REMOVE_DUPLICATES files)
  # Folders made now come before (are deeper than) those of an earlier
  # install, which were made nearer the root.
  set(folders ${ZV_RECORD_MADE} ${folders})
  list(REMOVE_DUPLICATES folders)
  set(text "destdir=${ZV_RECORD_DESTDIR}\nprefix=${CMAKE_INSTALL_PREFIX}\n")
  foreach(f IN LISTS files)
    string(APPEND text "file=${f}\n")
  endforeach()
  foreach(d IN LISTS folders)
    string(APPEND text "folder=${d}\n")
  endforeach()
  file(WRITE "${record}" "${text}")
endif()
