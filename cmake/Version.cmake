# SPDX-License-Identifier: MIT
# The version lives in project(VERSION) alone. strandel.h carries it as macros for C callers, which
# must not drift from it: a header that says otherwise stops the configure step.
file(STRINGS ${PROJECT_SOURCE_DIR}/generator/include/strandel.h strandel_version_lines
     REGEX "^#define STRANDEL_VERSION_(MAJOR|MINOR|PATCH) ")
foreach(part MAJOR MINOR PATCH)
  set(header_value "")
  foreach(line IN LISTS strandel_version_lines)
    if(line MATCHES "^#define STRANDEL_VERSION_${part} +([0-9]+)")
      set(header_value ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(NOT header_value STREQUAL PROJECT_VERSION_${part})
    message(FATAL_ERROR "generator/include/strandel.h: STRANDEL_VERSION_${part} is '${header_value}', "
                        "but the project's version is ${PROJECT_VERSION}; update the header")
  endif()
endforeach()

set(STRANDEL_COPYRIGHT "Copyright (c) 2026 The strandel and plinthor authors")

# A VERSIONINFO resource for a Windows binary, which Explorer shows in the file's properties.
#   strandel_version_resource(TARGET "File description")
function(strandel_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(rc_file_type VFT_APP)
    set(rc_original_name ${target}.exe)
  else()
    set(rc_file_type VFT_DLL)
    set(rc_original_name ${target}.dll)
  endif()
  set(rc_internal_name ${target})
  set(rc_description "${description}")
  set(rc_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc_file} @ONLY)
  target_sources(${target} PRIVATE ${rc_file})
endfunction()
