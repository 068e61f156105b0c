# Cross-builds for 32-bit x86 Linux (Debian's i386 architecture, which
# targets the i686 without SSE2) with Debian's cross compiler
# (apt-get install g++-i686-linux-gnu):
#
#   cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake -DBUILD_TESTING=OFF
#
# Run the result with qemu-user: qemu-i386 -L /usr/i686-linux-gnu build-i686/fl2
# It is the 32-bit build that tools/cross-check compares with this machine's:
# size_t is 32 bits wide there, and the x86-64 copies of the hot loops are
# left out.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

# The cross compiler's libraries are under /usr/i686-linux-gnu; Debian's
# i386 packages (multiarch) put theirs under /usr/lib/i386-linux-gnu.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -L /usr/i686-linux-gnu)
endif()
