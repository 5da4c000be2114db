# Cross-compiles for 64-bit ARM Linux with Debian's cross compiler, against the arm64 development
# packages that multiarch installs beside the build machine's own (/usr/lib/aarch64-linux-gnu).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(QC_AARCH64_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${QC_AARCH64_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${QC_AARCH64_TRIPLE}-g++)
# Packages and libraries from the arm64 folders first; the arch-independent ones (/usr/share) still count.
set(CMAKE_LIBRARY_ARCHITECTURE ${QC_AARCH64_TRIPLE})
# pkg-config reads only the arm64 .pc files, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${QC_AARCH64_TRIPLE}/pkgconfig:/usr/share/pkgconfig)

# Test discovery and ctest run the executables under qemu-user; binfmt need not be registered.
find_program(QC_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(QC_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QC_QEMU_AARCH64})
endif()
