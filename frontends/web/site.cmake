# Writes the site folder: the page as index.html, an installable app that works offline, with its
# manifest, its worker and its icons. The icons are the program's first screen shrunk by
# make_icons, which also gives the manifest the panel's and the bezel's colours. The worker's
# cache is named by the SHA-256 of the files it keeps, so that a new page is a new worker.
# Nothing written depends on the time or on where the build is.
#
#   cmake -DPAGE=<osciloscopio.html> -DFIRST_SCREEN=<first-screen.png> -DMAKE_ICONS=<make_icons>
#         -DSITE=<folder> -P site.cmake

cmake_minimum_required(VERSION 3.25)

foreach(input PAGE FIRST_SCREEN MAKE_ICONS SITE)
  if(NOT ${input})
    message(FATAL_ERROR "site.cmake: -D${input}= is missing")
  endif()
endforeach()

file(REMOVE_RECURSE "${SITE}")
file(MAKE_DIRECTORY "${SITE}")
set(icons "${SITE}/.icons")
execute_process(COMMAND "${MAKE_ICONS}" "${FIRST_SCREEN}" "${icons}" 192 512
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${MAKE_ICONS}" --colours "${FIRST_SCREEN}"
                OUTPUT_VARIABLE colours COMMAND_ERROR_IS_FATAL ANY)
if(NOT colours MATCHES "^(#[0-9a-f]+) (#[0-9a-f]+)\n$")
  message(FATAL_ERROR "make_icons --colours gave `${colours}`")
endif()
set(THEME_COLOUR "${CMAKE_MATCH_1}")
set(BACKGROUND_COLOUR "${CMAKE_MATCH_2}")
foreach(size 192 512)
  file(COPY_FILE "${icons}/${size}x${size}/apps/osciloscopio.png" "${SITE}/icon-${size}.png")
endforeach()
file(REMOVE_RECURSE "${icons}")

file(COPY_FILE "${PAGE}" "${SITE}/index.html")
configure_file("${CMAKE_CURRENT_LIST_DIR}/manifest.webmanifest.in"
               "${SITE}/manifest.webmanifest" @ONLY)

# The order of sw.js's list.
set(contents "")
foreach(file index.html manifest.webmanifest icon-192.png icon-512.png)
  file(SHA256 "${SITE}/${file}" hash)
  string(APPEND contents "${hash} ${file}\n")
endforeach()
string(SHA256 VERSION "${contents}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/sw.js.in" "${SITE}/sw.js" @ONLY)
