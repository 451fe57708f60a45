# 32-bit ARM Linux, hard float, ARMv7 (Debian armhf; Raspberry Pi OS 32-bit
# on a Pi 2 or later).
set(SWARM_CROSS_TRIPLET arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/linux.cmake)
