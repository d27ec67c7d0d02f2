# SPDX-FileCopyrightText: 2027 The Ferrymax developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The programs: ferrymax in bin/, the two tools as helper programs of ferrymax in
# libexec/ferrymax/ (where it finds slicer) with links bin/ferrymax-slicer and
# bin/ferrymax-resize, so that no bin/slicer or bin/resize clashes with other programs
# (xterm has a resize).
install(TARGETS ferrymax RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS slicer resize RUNTIME DESTINATION ${FERRYMAX_HELPER_DIR})

# The links are made in the build tree (relative, so that they hold in any prefix and in a
# package) and installed as links.
foreach(tool slicer resize)
  set(link ${CMAKE_BINARY_DIR}/links/ferrymax-${tool})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/links)
  file(CREATE_LINK ${FERRYMAX_HELPERS_FROM_BIN}/${tool} ${link} SYMBOLIC)
  install(FILES ${link} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()
