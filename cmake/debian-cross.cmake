# A cross build with Debian's cross compiler for CMAKE_SYSTEM_PROCESSOR
# (package g++-<arch>-linux-gnu), set by the file that includes this one;
# the tests run under qemu-user (qemu-<arch>), which finds the target's
# libraries under the cross compiler's root and the terminal library's.
set(CMAKE_SYSTEM_NAME Linux)
set(VHF_TARGET_TRIPLE ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
set(CMAKE_CXX_COMPILER ${VHF_TARGET_TRIPLE}-g++)
# The cross compiler's own root holds the target's C and C++ libraries;
# the target's terminal library comes from Debian's packages for that
# architecture, unpacked (not installed) under /opt/vhf-cross/<triple> by
# tools/install-deps.sh, and pkg-config must describe it from there.
set(VHF_TARGET_LIBRARIES /opt/vhf-cross/${VHF_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH /usr/${VHF_TARGET_TRIPLE} ${VHF_TARGET_LIBRARIES})
set(ENV{PKG_CONFIG_LIBDIR} ${VHF_TARGET_LIBRARIES}/usr/lib/${VHF_TARGET_TRIPLE}/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${VHF_TARGET_LIBRARIES})
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CMAKE_SYSTEM_PROCESSOR} -L /usr/${VHF_TARGET_TRIPLE}
    -E LD_LIBRARY_PATH=${VHF_TARGET_LIBRARIES}/lib/${VHF_TARGET_TRIPLE})
