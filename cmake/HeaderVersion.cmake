# SPDX-License-Identifier: MIT
# strandel.h carries the version as macros for C callers; they must not drift from the project's
# version, the one place it is set. A header that says otherwise is an error.
#   strandel_check_header_version(HEADER VERSION)
# or, as a script: cmake -DHEADER=... -DVERSION=... -P HeaderVersion.cmake
function(strandel_check_header_version header version)
  file(STRINGS ${header} lines REGEX "^#define STRANDEL_VERSION_(MAJOR|MINOR|PATCH) ")
  string(REPLACE "." ";" parts "${version}")
  foreach(part MAJOR MINOR PATCH)
    list(POP_FRONT parts wanted)
    set(found "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^#define STRANDEL_VERSION_${part} +([0-9]+)")
        set(found ${CMAKE_MATCH_1})
      endif()
    endforeach()
    if(NOT found STREQUAL wanted)
      message(FATAL_ERROR "${header}: STRANDEL_VERSION_${part} is '${found}', but the project's "
                          "version is ${version}; update the header")
    endif()
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  strandel_check_header_version("${HEADER}" "${VERSION}")
endif()
