# Cross-builds for 64-bit Arm Linux with Debian's cross compiler
# (apt-get install g++-aarch64-linux-gnu):
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DBUILD_TESTING=OFF
#
# Run the result with qemu-user: qemu-aarch64 -L /usr/aarch64-linux-gnu build-arm64/fl2
#
# The tests build too where Debian's arm64 GoogleTest is installed beside the
# native one (dpkg --add-architecture arm64; apt-get install libgtest-dev:arm64);
# ctest then runs them under qemu-user, and they start fl2 the same way (the
# arm64 preset does all this).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

# Another version of the cross compiler may be named on the command line,
# -DCMAKE_CXX_COMPILER=aarch64-linux-gnu-g++-11 (tools/cross-check does).
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
if(NOT DEFINED CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
endif()

# The cross compiler's own libraries are under /usr/aarch64-linux-gnu; the
# arm64 packages of Debian's multiarch (libgtest-dev:arm64) put theirs under
# /usr/lib/aarch64-linux-gnu, which the root "/" with this architecture finds,
# while the native ones in /usr/lib/x86_64-linux-gnu stay out of sight.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# How ctest and test discovery run an arm64 program here: this machine may
# have no binfmt_misc entry that would hand it to qemu by itself. A
# -DCMAKE_CROSSCOMPILING_EMULATOR=... on the command line takes precedence.
# The cross toolchain's loader must load its own C library: where Debian's
# arm64 libc6 is installed too (GoogleTest's arm64 package brings it), the
# loader otherwise finds that one through /etc/ld.so.cache, and a program
# with threads hung in the mix of the two versions.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu -E
                                    LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib)
endif()
