# The Debian package: `cpack -G DEB` in a build directory (scripts/make-deb.sh
# makes one with the default database). Its dependencies are the shared
# libraries the programs link, as dpkg-shlibdeps finds them.
set(ZORBALIN_PACKAGE_MAINTAINER "Zorbalin maintainers <zorbalin@localhost>" CACHE STRING
  "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorbalin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Zorbalin")
set(CPACK_PACKAGE_CONTACT "${ZORBALIN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tell which typeface a scanned page was set in")
set(CPACK_PACKAGE_DESCRIPTION
  "Zorbalin identifies the typeface of printed text. Characters marked on a
scanned page (or found and read on it with Tesseract) are reduced to 64 ink
fractions over an 8x8 grid and compared with the stored patterns of every
font in a font database. The package holds the windowed program zorbalin,
the command-line tool zorbalin-cli and a default database of free fonts.")
# The compiled-in paths (manual pages) name the configured prefix, so the
# package installs there too.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZORBALIN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Reading a page's characters needs the English data; TIFF and other
# picture formats come with Qt's image plugins.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "tesseract-ocr-eng, qt6-image-formats-plugins")

include(CPack)
