# Cross build for 64-bit Windows with Debian's mingw-w64 (the "posix" thread
# model, which gives std::thread and std::mutex). The programs are linked
# statically, so they run under Wine without the compiler's DLLs beside them.
#
# LENVRA_WINDOWS_PREFIX names the prefix of the cross-built libraries and
# LENVRA_WINDOWS_QT_PREFIX Qt's (scripts/windows-deps.sh prints them);
# without them only the compiler's own libraries are found.
# LENVRA_WINDOWS_SHARED links the programs against DLLs (a shared Qt's).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

# try_compile projects read this file again: hand them the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LENVRA_WINDOWS_PREFIX LENVRA_WINDOWS_QT_PREFIX
     LENVRA_WINDOWS_SHARED)
set(mingw_root /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH ${LENVRA_WINDOWS_QT_PREFIX} ${LENVRA_WINDOWS_PREFIX} ${mingw_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the cross prefix's files, never the machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${LENVRA_WINDOWS_PREFIX}/lib/pkgconfig:${mingw_root}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

if(NOT LENVRA_WINDOWS_SHARED)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()
# Static archives, never their DLL import libraries: no zlib1.dll or
# libgomp-1.dll is needed beside the programs (nor beside a shared Qt).
set(ZLIB_LIBRARY ${mingw_root}/lib/libz.a CACHE FILEPATH "static zlib")
set(ZLIB_INCLUDE_DIR ${mingw_root}/include CACHE PATH "zlib headers")
set(pkgcfg_lib_FREETYPE_z ${mingw_root}/lib/libz.a CACHE FILEPATH "static zlib for FreeType")
set(OpenMP_gomp_LIBRARY /usr/lib/gcc/x86_64-w64-mingw32/12-posix/libgomp.a CACHE FILEPATH "static libgomp")
