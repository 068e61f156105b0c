# Run by cpack once the files to be packaged are in its staging directory:
# removes the .comment and .note sections from the program, as Debian's
# dh_strip does for the programs of a Debian package, and adds lintian's
# overrides for the package (cmake/lintian-overrides, which gives the reason
# for each). The build tree's fl2 and what `cmake --install` puts in are left
# as they are.
if(NOT CPACK_FL2_OBJCOPY)
  message(FATAL_ERROR "No objcopy was found to remove the program's .comment section")
endif()
set(program "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_FL2_PROGRAM}")
if(NOT EXISTS "${program}")
  message(FATAL_ERROR "The program to be packaged is not at ${program}")
endif()
execute_process(
  COMMAND "${CPACK_FL2_OBJCOPY}" --remove-section=.comment --remove-section=.note "${program}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CPACK_FL2_OBJCOPY} could not remove the sections of ${program}")
endif()

# configure_file, as file(INSTALL) would go under cpack's DESTDIR; with the
# mode of a packaged file, not that of the source file (a clone made
# under umask 002 has 0664). cmake/cpack-reproducible.cmake sets every mode again.
configure_file(
  "${CPACK_FL2_LINTIAN_OVERRIDES}"
  "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides/fl2"
  COPYONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
