# Cross build for 64-bit ARM Linux with Debian's cross compiler and the arm64 development
# packages of multiarch (dpkg --add-architecture arm64). Test programs run through qemu-user
# with multiarch's own loader and libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Libraries and CMake packages of the arm64 multiarch tree (/usr/lib/aarch64-linux-gnu).
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /usr)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

find_program(LITROOM_QEMU_AARCH64 qemu-aarch64)
if(LITROOM_QEMU_AARCH64)
  # No -L /usr/aarch64-linux-gnu: that makes qemu load the cross toolchain's dynamic loader,
  # which the loader cache then pairs with multiarch's C library of another glibc build, and
  # their thread lists disagree (pthread_create never returns). The host's root holds the
  # loader and libraries of the one arm64 glibc.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LITROOM_QEMU_AARCH64})
endif()
