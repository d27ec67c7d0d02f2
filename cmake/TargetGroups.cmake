# SPDX-FileCopyrightText: 2027 The Ferrymax developers
# SPDX-License-Identifier: GPL-3.0-or-later

# fm_add_target_group(NAME FOLDER [TYPE]): a target NAME that builds every target defined
# so far in the CMake folders at or below FOLDER (only those of TYPE, such as EXECUTABLE,
# when it is given), so that a script can build one part of the project by its name
# without keeping a list of targets.
function(fm_add_target_group name folder)
  set(type "${ARGN}")
  _fm_targets_below(${CMAKE_SOURCE_DIR} ${folder} "${type}" targets)
  add_custom_target(${name})
  if(targets)
    add_dependencies(${name} ${targets})
  endif()
endfunction()

function(_fm_targets_below directory folder type out)
  set(found "")
  cmake_path(IS_PREFIX folder "${directory}" NORMALIZE inside)
  if(inside)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(target_type ${target} TYPE)
      if(NOT type OR target_type STREQUAL type)
        list(APPEND found ${target})
      endif()
    endforeach()
  endif()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    _fm_targets_below(${subdirectory} ${folder} "${type}" more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
