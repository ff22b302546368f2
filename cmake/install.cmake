# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts where (GNUInstallDirs). The Debian package is
# built from this install by debian/rules (dpkg-buildpackage).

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

# The user's documentation only: the README without its build, package and
# layout sections, the output formats, the second opinion, the sample's notes.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/README.md
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND awk "BEGIN { keep = 1 } /^## / { keep = ($0 !~ /^## (Set-up|Install|Layout)/) } keep"
          ${CMAKE_SOURCE_DIR}/README.md > ${CMAKE_BINARY_DIR}/doc/README.md
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md VERBATIM)
add_custom_target(user_readme ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/README.md)
install(FILES ${CMAKE_BINARY_DIR}/doc/README.md ${CMAKE_SOURCE_DIR}/docs/identify-output.md
              ${CMAKE_SOURCE_DIR}/docs/second-opinion.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/sample/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME README.sample.md)

# The changelog's entry names the version and dates the manual page.
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/changelog VEMKO_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT VEMKO_CHANGELOG_TOP MATCHES "^vemko \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "debian/changelog begins with '${VEMKO_CHANGELOG_TOP}', "
                      "not with an entry for version ${PROJECT_VERSION}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/debian/changelog)

# The man page, dated as the changelog's entry and compressed as Debian keeps it.
foreach(page vemko.1)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
    COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/man/${page} -DOUT=${CMAKE_BINARY_DIR}/man/${page}
            -DCHANGELOG=${CMAKE_SOURCE_DIR}/debian/changelog -P ${CMAKE_SOURCE_DIR}/cmake/man_date.cmake
    COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/man/${page}
    DEPENDS ${CMAKE_SOURCE_DIR}/man/${page} ${CMAKE_SOURCE_DIR}/debian/changelog
            ${CMAKE_SOURCE_DIR}/cmake/man_date.cmake VERBATIM)
  list(APPEND VEMKO_MAN_PAGES ${CMAKE_BINARY_DIR}/man/${page}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${VEMKO_MAN_PAGES})
add_dependencies(vemko man_pages user_readme)
install(FILES ${VEMKO_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
