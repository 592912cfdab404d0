# SPDX-License-Identifier: MIT
# Whoever builds a release from the same commit with the same tools gets the same bytes, in
# whatever folder, at whatever time. What would differ otherwise, and what takes care of it:
#   - the folder: the compiler writes it wherever a file is named, by __FILE__ (assert, a log
#     line) or in debug information. A Release build has neither today, and maps the folder to
#     "." so that one added later brings no folder in; the other builds keep full paths, for
#     debuggers and sanitizer reports.
#   - the time: the scripts set SOURCE_DATE_EPOCH to the commit's time, which CPack and `cmake -E
#     tar` give every archive member and Qt's rcc every resource. Nothing of ours uses __DATE__ or
#     __TIME__, and -Wdate-time says so if one comes in (an error where warnings are errors).
#   - a Windows binary's time stamp in its PE header: the link leaves it 0 rather than the time of
#     the link, and strip (when the zip is made) writes SOURCE_DATE_EPOCH there, and the checksum
#     over the contents.
#   - the search path that a program linked with our library gets in the build folder: installing
#     takes it out again, but the room it took in the program's string table stays, as long as
#     the folder's name. A Release build's is relative to the program ($ORIGIN/../generator).
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
endif()
if(MSVC)
  return()
endif()
# C and C++ alone: windres takes compile options too, and knows neither.
set(c_cxx $<COMPILE_LANGUAGE:C,CXX>)
set(release $<AND:$<CONFIG:Release>,${c_cxx}>)
add_compile_options($<${release}:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>)
cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${PROJECT_BINARY_DIR} NORMALIZE binary_inside_source)
if(NOT binary_inside_source)
  add_compile_options($<${release}:-ffile-prefix-map=${PROJECT_BINARY_DIR}=.>)
endif()
add_compile_options($<${c_cxx}:-Wdate-time>)
if(MINGW)
  add_link_options(LINKER:--no-insert-timestamp)
endif()
