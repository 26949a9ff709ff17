# 64-bit s390x Linux (big-endian, IBM Z), with Debian's cross compiler and qemu-user.
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
