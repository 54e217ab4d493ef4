# The programs' cross build: the libraries' toolchain (mingw-w64.cmake), and
# also the prefix of libwebp, which only lenvra-preview links and which
# scripts/windows-deps.sh builds apart (LENVRA_WINDOWS_WEBP_PREFIX). Kept out
# of mingw-w64.cmake because that file's text is part of the recipes that
# name the libraries' and Qt's prefixes: a change there rebuilds both.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LENVRA_WINDOWS_WEBP_PREFIX)
if(LENVRA_WINDOWS_WEBP_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${LENVRA_WINDOWS_WEBP_PREFIX})
  set(ENV{PKG_CONFIG_LIBDIR} "$ENV{PKG_CONFIG_LIBDIR}:${LENVRA_WINDOWS_WEBP_PREFIX}/lib/pkgconfig")
endif()
