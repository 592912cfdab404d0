# SPDX-License-Identifier: MIT
# strandel_install_program(TARGET COMPONENT): installs a program into the binary folder. Installed
# into /usr (as in the Debian packages), it finds the library in the system's own folders, where
# Debian allows no search path (RPATH) of a program's own, so the one it was built with goes.
function(strandel_install_program target component)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    install(CODE "
      if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
        file(RPATH_REMOVE FILE \"\$ENV{DESTDIR}/usr/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\")
      endif()" COMPONENT ${component})
  endif()
endfunction()
