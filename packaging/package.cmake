# The Debian package (`make package`): the window program and `pactline` in /usr/bin,
# a desktop entry, the icon in the usual sizes, Qt and the other libraries from the system.
set(PACKAGE_NAME quorvel-pactline)
set(PACKAGE_CONTACT "Brannoch <pactline@brannoch.example>")

# The version comes from app/constants.h; "1.0.0-preview" becomes "1.0.0~preview", which
# Debian orders before the release "1.0.0".
file(READ ${PROJECT_SOURCE_DIR}/app/constants.h PACKAGE_CONSTANTS_H)
string(REGEX MATCH "APP_VERSION = \"([^\"]*)\"" _ "${PACKAGE_CONSTANTS_H}")
string(REPLACE "-" "~" DEB_VERSION "${CMAKE_MATCH_1}")

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(GZIP_PROGRAM gzip REQUIRED)

set(ICON_SVG ${CMAKE_CURRENT_LIST_DIR}/quorvel-pactline.svg)
set(PACKAGE_FILES)
foreach(size 16 24 32 48 64 128 256)
  set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${PACKAGE_NAME}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${ICON_SVG}
    DEPENDS ${ICON_SVG} VERBATIM)
  install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
  list(APPEND PACKAGE_FILES ${png})
endforeach()
install(FILES ${ICON_SVG} DESTINATION share/icons/hicolor/scalable/apps)

# Debian wants the change log compressed, without a time stamp in the gzip header.
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog ${CMAKE_BINARY_DIR}/debian-doc/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian-doc/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9nkf ${CMAKE_BINARY_DIR}/debian-doc/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/debian-doc/changelog VERBATIM)
list(APPEND PACKAGE_FILES ${CMAKE_BINARY_DIR}/debian-doc/changelog.gz)
add_custom_target(package_files ALL DEPENDS ${PACKAGE_FILES})

install(FILES ${CMAKE_CURRENT_LIST_DIR}/quorvel-pactline.desktop DESTINATION share/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_BINARY_DIR}/debian-doc/changelog.gz
        DESTINATION share/doc/${PACKAGE_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Brannoch")
set(CPACK_PACKAGE_CONTACT "${PACKAGE_CONTACT}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${PACKAGE_NAME})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION "${DEB_VERSION}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PACKAGE_CONTACT}")
# CPack indents the lines after the synopsis and turns the empty line into " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "tidies the formatting of Japanese contracts in Word files
Quorvel Pactline reads a contract stored as a Word document (.docx) and
proposes reversible formatting fixes: unified fonts, sizes and line spacing,
aligned indents, bold article headings, lines joined where a PDF copy broke
them, surplus empty paragraphs and runs of blanks removed. The wording is
never changed and the source file is never written; the result is saved as
a new copy, optionally with every change as a tracked change.

The package holds the desktop program and the pactline command for
scripts and batches.")
# Library dependencies come from dpkg-shlibdeps; the display plug-ins of Qt are loaded at
# run time, so they are named here, with the Japanese texts of Qt's own dialogs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
