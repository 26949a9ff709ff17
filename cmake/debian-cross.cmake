# A cross build with Debian's cross compiler for CMAKE_SYSTEM_PROCESSOR
# (package g++-<arch>-linux-gnu), set by the file that includes this one;
# the tests run under qemu-user (qemu-<arch>), which finds the target's C
# and C++ libraries under the cross compiler's root.
set(CMAKE_SYSTEM_NAME Linux)
set(VHF_TARGET_TRIPLE ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
set(CMAKE_CXX_COMPILER ${VHF_TARGET_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${VHF_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CMAKE_SYSTEM_PROCESSOR} -L /usr/${VHF_TARGET_TRIPLE})
