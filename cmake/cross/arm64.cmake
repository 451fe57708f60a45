# 64-bit ARM Linux (Debian arm64, Raspberry Pi OS 64-bit).
set(SWARM_CROSS_TRIPLET aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux.cmake)
