# 32-bit Windows build with Debian's MinGW-w64 (posix threads) against a
# cross-built Qt 5.15; scripts/build-windows.sh passes VELMORA_WINDOWS_QT:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake \
#         -DVELMORA_WINDOWS_QT=/path/to/qt
# Qt's moc, uic and rcc in that prefix are Linux programs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(VELMORA_WINDOWS_QT "" CACHE PATH "Prefix of the cross-built Qt 5.15 for Windows")
# try_compile projects read this file again and need the prefix too
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELMORA_WINDOWS_QT)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32 ${VELMORA_WINDOWS_QT})
set(CMAKE_PREFIX_PATH ${VELMORA_WINDOWS_QT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
