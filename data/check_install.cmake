# cmake -DBUILD_DIR=... -DPREFIX=... -DICON_SIZES=... -DAPP_ID=... -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected bin/osciloscopio bin/AYUDA ${MODULE} share/applications/${APP_ID}.desktop
             share/metainfo/${APP_ID}.metainfo.xml share/man/man1/osciloscopio.1
             share/man/man1/AYUDA.1)
foreach(size IN LISTS ICON_SIZES)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/osciloscopio.png)
endforeach()
foreach(file IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# The installed program finds its window module and loads it: what --window says, where no display
# answers, is the window's own and not of the module. It loads the module from the prefix it was
# built for, so it runs there, in a mount namespace of its own where PREFIX is laid over that prefix.
set(as_root "")
execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT user STREQUAL "0")
  set(as_root --map-root-user)
endif()
execute_process(COMMAND unshare --mount ${as_root} /bin/sh -c
                        "mount -t overlay osciloscopio-install -o \"lowerdir=$0:$1\" \"$1\""
                        "${PREFIX}" "${INSTALL_PREFIX}" RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(result EQUAL 0)
  execute_process(
    COMMAND unshare --mount ${as_root} /bin/sh -c
            "mount -t overlay osciloscopio-install -o \"lowerdir=$0:$1\" \"$1\" && exec env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER DISPLAY=:4711 ASAN_OPTIONS=detect_leaks=0 \"$1/bin/osciloscopio\" --window"
            "${PREFIX}" "${INSTALL_PREFIX}"
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE output)
  if(NOT result EQUAL 1 OR output MATCHES "dulo de la ventana")
    message(FATAL_ERROR "the installed program does not load its window module: ${output}")
  endif()
else()
  message(STATUS "no mount namespace for ${INSTALL_PREFIX}: the installed program's module was not "
                 "loaded")
endif()

find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  execute_process(COMMAND "${VALIDATE}" "${PREFIX}/share/applications/${APP_ID}.desktop"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  # A hint counts too: two main categories, say, list the program twice in a menu.
  if(NOT result EQUAL 0 OR NOT output STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: ${output}")
  endif()
else()
  message(STATUS "desktop-file-validate is not installed; the menu entry was not validated")
endif()

# The manual pages as man formats them (tables included): any warning is a fault in a page.
find_program(GROFF groff)
if(GROFF)
  foreach(page osciloscopio.1 AYUDA.1)
    execute_process(COMMAND "${GROFF}" -t -man -ww -z -K utf8 "${PREFIX}/share/man/man1/${page}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0 OR NOT output STREQUAL "")
      message(FATAL_ERROR "groff on ${page}: ${output}")
    endif()
  endforeach()
else()
  message(STATUS "groff is not installed; the manual pages were not checked")
endif()

find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net
                          "${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate: ${output}")
  endif()
else()
  message(STATUS "appstreamcli is not installed; the software centre entry was not validated")
endif()
