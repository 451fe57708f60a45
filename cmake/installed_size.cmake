# After cpack: each Debian package it made gets its Installed-Size from the
# files it holds, as Debian's tools count it (installed_size.sh).
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(deb MATCHES "\\.deb$")
    execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/installed_size.sh ${deb} COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
