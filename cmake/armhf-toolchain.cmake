# Builds for the board's processor (32-bit ARM, hard float: Debian's armhf) with Debian's cross compilers and the
# armhf libraries of the multiarch packages. Qt's build tools (moc, uic, rcc, lrelease) run on the build machine,
# so they come from its own packages. Programs of the build run under qemu-arm-static.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
# GCC notes at every std::sort or vector insert over a struct that its ARM argument passing changed in GCC 7.1; the
# whole build uses one compiler, so the note concerns nothing here and would only bury real warnings.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
# pkg-config reads the armhf .pc files only. Development packages that cannot be installed for two processors at
# once (their headers clash) are unpacked beside the build instead: VETPCR_ARMHF_PKG_CONFIG_PATH names their .pc
# files.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig)
if(VETPCR_ARMHF_PKG_CONFIG_PATH)
  set(ENV{PKG_CONFIG_PATH} ${VETPCR_ARMHF_PKG_CONFIG_PATH})
endif()

# The armhf libraries live beside the build machine's own in /usr (multiarch): no separate sysroot. Libraries and
# headers are looked up for armhf, programs on the build machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(CMAKE_FIND_ROOT_PATH /)

# Qt finds its host tools through these.
set(QT_HOST_PATH /usr CACHE PATH "")
execute_process(COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH OUTPUT_VARIABLE _build_multiarch
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${_build_multiarch}/cmake CACHE PATH "")

# CTest runs every test program through the emulator.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm-static)
