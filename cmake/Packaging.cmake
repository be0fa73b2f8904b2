# The Debian package (scripts/package.sh): the program, its help pages, its
# menu entry and icon, and its manual page, made with CPack.

include(GNUInstallDirs)

# Where the package puts everything: Debian's place for packaged programs.
set(STILBROOK_PACKAGE_PREFIX /usr)

# THelpFile looks for the pages in share/stilbrook/help beside the
# executable's bin/ folder.
set(STILBROOK_HELP_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/stilbrook/help)

# The manual page is made from the built program's --help, so it cannot
# drift from it.
set(STILBROOK_MAN_PAGE ${CMAKE_BINARY_DIR}/man/stilbrook.1.gz)
set(man_page_environment)
if(STILBROOK_SANITIZE)
  # Leaks are the test suite's to find, with its suppressions; not the build's.
  set(man_page_environment ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0)
endif()
add_custom_command(OUTPUT ${STILBROOK_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
  COMMAND ${man_page_environment} sh ${PROJECT_SOURCE_DIR}/packaging/make-manpage.sh
    $<TARGET_FILE:stilbrook> ${STILBROOK_MAN_PAGE} ${STILBROOK_PACKAGE_PREFIX}/${STILBROOK_HELP_INSTALL_DIR}
  DEPENDS stilbrook ${PROJECT_SOURCE_DIR}/packaging/make-manpage.sh
  COMMENT "Manual page stilbrook(1) from stilbrook --help"
  VERBATIM)
add_custom_target(stilbrook_man ALL DEPENDS ${STILBROOK_MAN_PAGE})

install(TARGETS stilbrook RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/help/ DESTINATION ${STILBROOK_HELP_INSTALL_DIR})
install(FILES ${STILBROOK_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/stilbrook.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/stilbrook.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The package is made from what the build made; cpack builds nothing, so the
# package test can make one while other tests run.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stilbrook)
set(CPACK_PACKAGE_VENDOR Veltrane)
set(CPACK_PACKAGE_CONTACT "Stilbrook support <support@stilbrook.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "move data from Microsoft SQL Server into MongoDB")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Stilbrook copies tables and queries from Microsoft SQL Server into MongoDB\n"
  "collections. A desktop application logs on to both servers, browses them\n"
  "and runs a conversion wizard; the command line runs a saved session from\n"
  "cron or a script. Rows MongoDB refuses go to a rejected-rows file.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${STILBROOK_PACKAGE_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://stilbrook.example/")
# The libraries the program links come from dpkg-shlibdeps. The SQL Server
# driver is not linked: unixODBC loads FreeTDS's libtdsodbc.so by its path
# ([MsSql] OdbcDriver in config.ini), so it is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "tdsodbc")
# Help pages and written files open with xdg-open; scheduled tasks are
# crontab lines; isql and odbcinst help set up other ODBC drivers.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, cron, unixodbc")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
