# The board build's programs run under qemu-user on the build machine: CTest starts each test through the emulator,
# and the kernel's binfmt handler starts the ARM programs that tests start themselves. A small preloaded library
# (qemu-preload.c) lets Qt start child processes there; QEMU_SET_ENV hands it to every emulated program, also to
# those started by the binfmt handler, since the variable stays in the environment that children inherit.
add_library(qemu_preload SHARED ${CMAKE_CURRENT_LIST_DIR}/qemu-preload.c)
target_link_libraries(qemu_preload PRIVATE ${CMAKE_DL_LIBS})
set_target_properties(qemu_preload PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/emulation AUTOMOC OFF)
set(VETPCR_QEMU_PRELOAD ${CMAKE_BINARY_DIR}/emulation/libqemu_preload.so)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env QEMU_SET_ENV=LD_PRELOAD=${VETPCR_QEMU_PRELOAD}
    ${CMAKE_CROSSCOMPILING_EMULATOR})
# Emulated, the tests take several times as long as on the build machine: their time limits grow to match.
set(VETPCR_TEST_TIMEOUT_FACTOR 3)
