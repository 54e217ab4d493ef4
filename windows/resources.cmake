# Windows resources of the programs: the icon drawn at build time (as an
# .ico, made with icotool from the icon theme's PNG files) and the version
# that Explorer shows. Included by the top-level CMakeLists.txt on Windows.
enable_language(RC)
find_program(ICOTOOL icotool REQUIRED)
set(lenvra_ico ${CMAKE_BINARY_DIR}/windows/lenvra.ico)
set(icon_pngs)
foreach(size 16 24 32 48 256)
  list(APPEND icon_pngs ${CMAKE_BINARY_DIR}/app/desktop_common/icons/hicolor/${size}x${size}/apps/lenvra.png)
endforeach()
list(POP_BACK icon_pngs icon_256)
# The 256-pixel image stays PNG inside the .ico, as Windows expects.
add_custom_command(OUTPUT ${lenvra_ico}
  COMMAND ${ICOTOOL} -c -o ${lenvra_ico} ${icon_pngs} --raw=${icon_256}
  DEPENDS lenvra_icon_files
  COMMENT "Making the programs' .ico"
  VERBATIM)
add_custom_target(lenvra_windows_ico DEPENDS ${lenvra_ico})

# Gives TARGET (the program FILE) its icon and version, under DESCRIPTION.
function(lenvra_windows_resources target file description)
  if(NOT TARGET ${target})
    return()
  endif()
  set(LENVRA_RC_TARGET ${target})
  set(LENVRA_RC_FILE ${file})
  set(LENVRA_RC_DESCRIPTION ${description})
  set(LENVRA_RC_ICON ${lenvra_ico})
  set(rc ${CMAKE_BINARY_DIR}/windows/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/windows/program.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${lenvra_ico})
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} lenvra_windows_ico)
endfunction()

lenvra_windows_resources(lenvra-pattern lenvra-pattern.exe "Lenvra pitch-test pattern (command line)")
lenvra_windows_resources(lenvra-read-pitch lenvra-read-pitch.exe "Lenvra pitch reading from a photo (command line)")
lenvra_windows_resources(lenvra-interlace lenvra-interlace.exe "Lenvra interlacing (command line)")
lenvra_windows_resources(lenvra-preview lenvra-preview.exe "Lenvra print preview (command line)")
lenvra_windows_resources(lenvra lenvra.exe "Lenvra pitch-test pattern")
lenvra_windows_resources(lenvra-interlace-gui lenvra-interlace-gui.exe "Lenvra Interlace")
