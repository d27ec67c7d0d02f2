# SPDX-FileCopyrightText: 2027 The Ferrymax developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The hardening Debian builds its packages with (dpkg-buildflags with hardening=+all), for
# every build, so that the package made of this build carries it: a stack protector, stack
# clash protection, control-flow protection where the processor has it, format strings that
# are no literal refused, checked buffer functions in optimised builds, position-independent
# executables and a read-only relocation table bound at start. install_test_package checks
# the packaged programs with hardening-check.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "have${flag}" have_flag)
  check_cxx_compiler_flag(${flag} ${have_flag})
  if(${have_flag})
    add_compile_options(${flag})
  endif()
endforeach()
# Level 3 also checks the calls whose buffer sizes are known only at run time.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=3>)
check_pie_supported(LANGUAGES C CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_link_options(LINKER:-z,relro LINKER:-z,now)
