# Cross-compiles for ARM Linux with Debian's cross toolchain, against the
# libraries apt installs beside the host's (scripts/package.sh --arch). The
# toolchain file of each architecture sets SWARM_CROSS_TRIPLET, its multiarch
# triplet, and includes this one; everything else follows from the triplet.
# Tests run under QEMU's user-mode emulator.
string(REGEX MATCH "^[^-]+" cpu ${SWARM_CROSS_TRIPLET})
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${cpu})
set(CMAKE_C_COMPILER ${SWARM_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${SWARM_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${SWARM_CROSS_TRIPLET})
# QEMU with the multiarch libraries alone: the cross toolchain's own C
# library, mixed in through LD_LIBRARY_PATH or -L, hangs every thread start.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${cpu}-static)
# pkg-config reads the target's libraries' files, not the host's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${SWARM_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
