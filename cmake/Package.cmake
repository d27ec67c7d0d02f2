# SPDX-FileCopyrightText: 2027 The Ferrymax developers
# SPDX-License-Identifier: GPL-3.0-or-later

# cpack -G DEB in the build folder makes ferrymax_<version>_<arch>.deb. Its dependencies on
# shared libraries come from dpkg-shlibdeps; Qt's platform plugins are loaded at run time,
# so no library names them, and without one no window can open.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ferrymax)
set(CPACK_PACKAGE_VENDOR Ferrymax)
set(CPACK_PACKAGE_CONTACT ${FERRYMAX_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file copier that resumes interrupted copies")
set(CPACK_PACKAGE_DESCRIPTION
  "Ferrymax copies files block by block into a partial file that gets its
name only when the last block is written, so an interrupted copy resumes
from its last whole block. Unreadable blocks of a damaged source are
written as zeros and the copy goes on. It keeps a queue of pending jobs
across restarts, can limit its speed, and takes jobs from the file
manager's context menu, its command line and job list files. The
interface is in Russian.
.
The package holds the window program ferrymax, the console program
ferrymax-cli, and the tools ferrymax-slicer (copies byte ranges of a file
into part files) and ferrymax-resize (sets a file's length).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
# Qt's own Russian texts (dialog buttons) and the desktop's opener of the help page.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
include(CPack)
