# 64-bit aarch64 Linux (ARM), with Debian's cross compiler and qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
