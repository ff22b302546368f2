# What `cmake --install` puts where (GNUInstallDirs), and the Debian
# package that cpack builds from it.

option(VEMKO_INSTALL_STRIP "Strip the programs on install" ON)
if(VEMKO_INSTALL_STRIP)
  install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
endif()

install(TARGETS vemko RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Not a command of its own: vemko starts it (see VEMKO_OKUMA_FROM_BIN).
install(TARGETS okuma RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/vemko)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/sample/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vemko/sample
        PATTERN README.md EXCLUDE)
file(GLOB VEMKO_DOCS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${VEMKO_DOCS} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/sample/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME README.sample.md)

# The man pages, compressed as Debian keeps them.
foreach(page vemko.1 okuma.1)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/man/${page} ${CMAKE_BINARY_DIR}/man/${page}
    COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/man/${page}
    DEPENDS ${CMAKE_SOURCE_DIR}/man/${page} VERBATIM)
  list(APPEND VEMKO_MAN_PAGES ${CMAKE_BINARY_DIR}/man/${page}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${VEMKO_MAN_PAGES})
install(FILES ${VEMKO_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vemko)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vemko developers <vemko@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "identification of bacteria from their phenotypic profile")
set(CPACK_PACKAGE_DESCRIPTION "Vemko compares the responses of an unknown bacterial isolate to \
physiological and biochemical tests with a database of known bacteria, ranks the candidates \
and reports the tests that would separate them. A keyboard-driven 80x25 text-mode program, \
first written for DOS; it works on the DOS program's database files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client")
include(CPack)
