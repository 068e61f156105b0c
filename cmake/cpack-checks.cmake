# Read by cpack before it makes a package. A Debian package's Depends line
# comes from dpkg-shlibdeps, which needs file; without them CPack would make
# a package that declares no dependencies, so stop instead.
if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(tool dpkg-shlibdeps file)
    find_program(FL2_HAVE_${tool} ${tool})
    if(NOT FL2_HAVE_${tool})
      message(FATAL_ERROR
        "Making the Debian package needs ${tool}, which was not found; on Debian: "
        "apt-get install dpkg-dev file")
    endif()
  endforeach()
endif()
