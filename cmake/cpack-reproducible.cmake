# Run by cpack once it has made the Debian package: makes the package again
# with dpkg-deb from what it holds, so that it is the same bytes whoever
# builds it, wherever, whenever and however the source was fetched.
# CPack (3.25) writes each file with the mode and time it has in its staging
# directory, which follow the builder's umask, the source tree's modes and
# the clock, and stamps the archive members with the time of the build.
# Here:
#   - directories and programs get mode 0755, every other file 0644;
#   - every file belongs to root:root (dpkg-deb --root-owner-group);
#   - every time in the package, of its files and of its archive members,
#     is the source's date (cmake/source-date.cmake: SOURCE_DATE_EPOCH when
#     set, else the latest entry of CHANGELOG.md), which dpkg-deb also
#     takes from SOURCE_DATE_EPOCH for the members;
#   - dpkg-deb writes the files in the order of their names, and gzip
#     headers without a name or a time.
include("${CPACK_FL2_SOURCE_DIR}/cmake/source-date.cmake")
fl2_source_date("${CPACK_FL2_SOURCE_DIR}/CHANGELOG.md" epoch)

find_program(FL2_DPKG_DEB dpkg-deb)
if(NOT FL2_DPKG_DEB)
  message(FATAL_ERROR "Making the Debian package needs dpkg-deb; on Debian: apt-get install dpkg")
endif()

function(fl2_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "cpack-reproducible: failed (${status}): ${command}")
  endif()
endfunction()

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  get_filename_component(dir "${deb}" DIRECTORY)
  set(root "${dir}/fl2-reproducible-root")
  file(REMOVE_RECURSE "${root}")
  # The files and the control directory (DEBIAN) as CPack made them.
  fl2_run("${FL2_DPKG_DEB}" --raw-extract "${deb}" "${root}")
  fl2_run(find "${root}" -type d -exec chmod 0755 {} +)
  fl2_run(find "${root}" -type f -perm -u+x -exec chmod 0755 {} +)
  fl2_run(find "${root}" -type f ! -perm -u+x -exec chmod 0644 {} +)
  fl2_run(find "${root}" -exec touch --no-dereference --date=@${epoch} {} +)
  file(REMOVE "${deb}")
  fl2_run(
    ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch} LC_ALL=C TZ=UTC
    "${FL2_DPKG_DEB}" --root-owner-group -Zgzip -z9 --build "${root}" "${deb}")
  file(REMOVE_RECURSE "${root}")
endforeach()
