# SPDX-License-Identifier: MIT
# The version lives in project(VERSION) alone; strandel.h must agree with it, or the configure step
# stops.
include(${CMAKE_CURRENT_LIST_DIR}/HeaderVersion.cmake)
strandel_check_header_version(${PROJECT_SOURCE_DIR}/generator/include/strandel.h ${PROJECT_VERSION})

set(STRANDEL_COPYRIGHT "Copyright (c) 2026 The strandel and plinthor authors")

# A VERSIONINFO resource for a Windows binary, which Explorer shows in the file's properties.
#   strandel_version_resource(TARGET "File description")
function(strandel_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  # The file's own name, which is not the target's where OUTPUT_NAME sets it.
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  if(type STREQUAL "EXECUTABLE")
    set(rc_file_type VFT_APP)
    set(rc_original_name ${name}.exe)
  else()
    set(rc_file_type VFT_DLL)
    set(rc_original_name ${name}.dll)
  endif()
  set(rc_internal_name ${name})
  set(rc_description "${description}")
  set(rc_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc_file} @ONLY)
  target_sources(${target} PRIVATE ${rc_file})
endfunction()
