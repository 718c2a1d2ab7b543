# The Debian package of Sdelka, made by CPack from a build tree: `cpack -G DEB` (scripts/package
# builds one for release and checks it). Its files: the program, the menu entry with its icon, the
# manual page, the database scripts, and the copyright and changelog Debian asks for.

include(GNUInstallDirs)

find_program(SDELKA_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(SDELKA_GZIP gzip REQUIRED)

set(SDELKA_PACKAGING_SOURCE ${PROJECT_SOURCE_DIR}/packaging)
set(SDELKA_PACKAGING_BUILD ${PROJECT_BINARY_DIR}/packaging)
# Who answers for the package; an enterprise building its own sets its address here.
set(SDELKA_PACKAGE_MAINTAINER "Sdelka developers <sdelka@example.org>"
    CACHE STRING "The package's maintainer, as Debian writes it: name <address>")

# The version grows with every commit of the project: 1.0.<number of commits>. The changelog's
# date is that of the commit, so two builds of one commit give the same files.
execute_process(
  COMMAND git rev-list --count HEAD
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  OUTPUT_VARIABLE sdelka_commits OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE sdelka_git_failed ERROR_QUIET)
execute_process(
  COMMAND git log -1 --format=%h%n%aD
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  OUTPUT_VARIABLE sdelka_last_commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(sdelka_git_failed OR NOT sdelka_commits)
  set(sdelka_commits 0)
  set(SDELKA_PACKAGE_COMMIT "unknown")
  string(TIMESTAMP SDELKA_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
else()
  string(REPLACE "\n" ";" sdelka_last_commit "${sdelka_last_commit}")
  list(GET sdelka_last_commit 0 SDELKA_PACKAGE_COMMIT)
  list(GET sdelka_last_commit 1 SDELKA_PACKAGE_DATE)
endif()
set(SDELKA_PACKAGE_VERSION 1.0.${sdelka_commits})

# Icons for the menu: the drawing itself, and the sizes desktops look for drawn from it.
set(SDELKA_ICON_SIZES 16 22 24 32 48 64 128 256)
set(sdelka_generated)
foreach(size ${SDELKA_ICON_SIZES})
  set(folder ${SDELKA_PACKAGING_BUILD}/icons/${size}x${size})
  add_custom_command(
    OUTPUT ${folder}/sdelka.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${SDELKA_RSVG_CONVERT} -w ${size} -h ${size} -o ${folder}/sdelka.png
            ${SDELKA_PACKAGING_SOURCE}/sdelka.svg
    DEPENDS ${SDELKA_PACKAGING_SOURCE}/sdelka.svg
    VERBATIM)
  list(APPEND sdelka_generated ${folder}/sdelka.png)
  install(FILES ${folder}/sdelka.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual page and the changelog, compressed as Debian keeps them (gzip -9n: no name, no time).
configure_file(${SDELKA_PACKAGING_SOURCE}/changelog.in ${SDELKA_PACKAGING_BUILD}/changelog @ONLY)
foreach(source ${SDELKA_PACKAGING_SOURCE}/sdelka.1 ${SDELKA_PACKAGING_BUILD}/changelog)
  get_filename_component(name ${source} NAME)
  set(copy ${SDELKA_PACKAGING_BUILD}/gz/${name})
  add_custom_command(
    OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${SDELKA_GZIP} -9nf ${copy}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND sdelka_generated ${copy}.gz)
endforeach()
add_custom_target(sdelka_package_files ALL DEPENDS ${sdelka_generated})

install(TARGETS sdelka RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${SDELKA_PACKAGING_SOURCE}/sdelka.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${SDELKA_PACKAGING_SOURCE}/sdelka.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${SDELKA_PACKAGING_BUILD}/gz/sdelka.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${SDELKA_PACKAGING_SOURCE}/copyright ${SDELKA_PACKAGING_BUILD}/gz/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/sdelka)
# The database scripts, for the administrator to read and to run with psql.
file(GLOB sdelka_db_scripts CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/db/*.sql)
install(FILES ${sdelka_db_scripts} DESTINATION ${CMAKE_INSTALL_DATADIR}/sdelka/db)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sdelka)
set(CPACK_PACKAGE_VERSION ${SDELKA_PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT "${SDELKA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SDELKA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the program links come from dpkg-shlibdeps (Qt's window system plugins come with
# libqt6gui6, libpq5 among them); these are loaded at run time: Qt's own Russian texts, the report
# fonts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, postgresql-client")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "piecework payroll for a production shop")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Sdelka («Сделка») keeps a production shop's piecework: the output of every
shift by worker, product and operation, the catalogs of workers, products,
operations and prices, and the month-end timesheets, printed reports and
spreadsheets. Several workstations share one PostgreSQL database with the
enterprise's other software. The interface is in Russian.

The package holds the program, its menu entry and manual page, and the
database scripts; sdelka db check and sdelka db upgrade check and prepare the
enterprise database.")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
