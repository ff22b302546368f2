# What `cmake --install` puts where (GNUInstallDirs), and the Debian
# package that cpack builds from it.

option(VEMKO_INSTALL_STRIP "Strip the programs on install" ON)
if(VEMKO_INSTALL_STRIP)
  install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
endif()

install(TARGETS vemko RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Not a command of its own: vemko starts it (see VEMKO_OKUMA_FROM_BIN), so it
# has no manual page of its own either; vemko(1) describes it.
install(TARGETS okuma RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/vemko)
# A stripped program keeps no compiler version strings either (Debian's
# dh_strip drops them too).
if(CMAKE_OBJCOPY)
  foreach(program ${CMAKE_INSTALL_BINDIR}/vemko ${CMAKE_INSTALL_LIBEXECDIR}/vemko/okuma)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${program}\" COMMAND_ERROR_IS_FATAL ANY)
    endif()")
  endforeach()
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/sample/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vemko/sample
        PATTERN README.md EXCLUDE)
# The JSON Schema of identify's JSON Lines, beside the sample.
install(FILES ${CMAKE_SOURCE_DIR}/data/schema/identify-output.schema.json DESTINATION ${CMAKE_INSTALL_DATADIR}/vemko)
file(GLOB VEMKO_DOCS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${VEMKO_DOCS} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/sample/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME README.sample.md)

# The man page, compressed as Debian keeps it.
foreach(page vemko.1)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/man/${page} ${CMAKE_BINARY_DIR}/man/${page}
    COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/man/${page}
    DEPENDS ${CMAKE_SOURCE_DIR}/man/${page} VERBATIM)
  list(APPEND VEMKO_MAN_PAGES ${CMAKE_BINARY_DIR}/man/${page}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${VEMKO_MAN_PAGES})
install(FILES ${VEMKO_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian files of a native package: the copyright as it stands, the
# changelog compressed, the lintian overrides with their reasons.
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/debian/changelog VEMKO_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT VEMKO_CHANGELOG_TOP MATCHES "^vemko \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog begins with '${VEMKO_CHANGELOG_TOP}', "
                      "not with an entry for version ${PROJECT_VERSION}")
endif()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/debian
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/cmake/debian/changelog ${CMAKE_BINARY_DIR}/debian/changelog
  COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/debian/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/debian/changelog VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
# cpack after a build of the programs alone (as scripts/run.sh does) finds
# the pages and the changelog too.
add_dependencies(vemko man_pages debian_changelog)
install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.gz ${CMAKE_SOURCE_DIR}/cmake/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vemko)

# Who answers for the package: "Name <address>". A lab that builds its own
# package names itself here.
set(VEMKO_PACKAGE_MAINTAINER "Vemko maintainers <vemko@example.org>" CACHE STRING
    "The Maintainer of the Debian package, as Name <address>")
if(NOT VEMKO_PACKAGE_MAINTAINER MATCHES "^[^<>@]*[^<>@ ] <[^<>@ ]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+>$")
  message(FATAL_ERROR "VEMKO_PACKAGE_MAINTAINER is '${VEMKO_PACKAGE_MAINTAINER}', "
                      "not Name <address> with a domain such as example.org")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vemko)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VEMKO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VEMKO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "identification of bacteria from their phenotypic profile")
# Wrapped as Debian shows it: lines of at most 79 columns.
set(CPACK_PACKAGE_DESCRIPTION "Vemko compares the responses of an unknown bacterial isolate to the
physiological and biochemical tests of a test catalogue with a database of
known bacteria, lists the candidates whose similarity reaches a threshold,
best first, and reports the tests still to do that would separate them.
.
It is a keyboard-driven 80x25 text-mode program, first written for DOS, that
works on the DOS program's database files; its commands identify, check,
export and import also work without a terminal, for a laboratory
information system.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The sound card's library is loaded at run time: recommended, not needed.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client, libasound2")
include(CPack)
