# Writes the constants of a C++ header for the page's script: each line
# `inline constexpr int kName = number;` becomes `var kName = number;`, in the header's order, so
# that page.js and main.cpp share one definition. Fails on a line that begins so but does not
# have that form, and on a header with no constant at all.
#
#   cmake -DHEADER=<file.h> -DOUTPUT=<file.js> -P page_constants.cmake

cmake_minimum_required(VERSION 3.25)

get_filename_component(name "${HEADER}" NAME)
file(STRINGS "${HEADER}" lines REGEX "^inline constexpr ")
set(script "// The constants of ${name}, written by the build.\n")
set(count 0)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^inline constexpr int (k[A-Za-z0-9]+) = ([0-9]+);( *//.*)?$")
    message(FATAL_ERROR "${HEADER}: not `inline constexpr int kName = number;`: ${line}")
  endif()
  string(APPEND script "var ${CMAKE_MATCH_1} = ${CMAKE_MATCH_2};\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${HEADER} has no constant for the page")
endif()
file(WRITE "${OUTPUT}" "${script}")
