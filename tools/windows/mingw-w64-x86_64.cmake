# Cross build for 64-bit Windows with Debian's mingw-w64, the variant with POSIX threads (which
# std::thread needs). Libraries come from the compiler's own root and from the folder
# TESSALY_WINDOWS_DEPS, where tools/windows/build_deps.sh installs libpng and GoogleTest.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(TESSALY_WINDOWS_DEPS "" CACHE PATH "Where libpng and GoogleTest for Windows are installed")
# Where tools/windows/build_qt.sh installed Qt for Windows, for a build of the window.
set(TESSALY_WINDOWS_QT "" CACHE PATH "Where Qt for Windows is installed, if anywhere")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${TESSALY_WINDOWS_DEPS} ${TESSALY_WINDOWS_QT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static libraries only, so that a zlib import library is never picked over the archive.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# Self-contained executables: the C++ runtime and the thread library linked in, no DLL beside.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Tests, and the programs they start, run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
