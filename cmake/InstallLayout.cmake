# SPDX-FileCopyrightText: 2027 The Ferrymax developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Where the installed program's parts lie (GNUInstallDirs), and the same places relative
# to the folder of the executables. The program finds its helper programs and its help
# page through the relative paths, so it works wherever it is installed, and in the build
# tree, whose bin/ folder has the same neighbours (data/CMakeLists.txt).

# One application id for the desktop entry, the metainfo and the windows (Wayland
# compositors match a window to its desktop entry by this id).
set(FERRYMAX_APP_ID org.example.ferrymax)
set(FERRYMAX_ICON_NAME ferrymax)

set(FERRYMAX_HELPER_DIR ${CMAKE_INSTALL_LIBEXECDIR}/ferrymax)
set(FERRYMAX_DATA_DIR ${CMAKE_INSTALL_DATADIR}/ferrymax)
set(FERRYMAX_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/ferrymax)
file(RELATIVE_PATH FERRYMAX_HELPERS_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_LIBEXECDIR}/ferrymax)
file(RELATIVE_PATH FERRYMAX_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_DATADIR}/ferrymax)
