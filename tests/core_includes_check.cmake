# Fails when a file of the services' core includes a header that is neither a header of the C++
# standard library nor one of the core's own: the core builds with the standard library alone, so
# that it compiles unchanged wherever a front-end runs.
#
#   cmake -DCORE_DIR=<the display folder> [-DSOURCES=<file>|<file>...] -P core_includes_check.cmake
#
# Every .h and .cpp under CORE_DIR is read, and so is each of SOURCES (the library's sources, the
# generated ones among them). A standard header is named in angle brackets, the C library's in its
# <cname> form; a header of the core is "display/..." and exists under CORE_DIR.

cmake_minimum_required(VERSION 3.25)

set(standard_headers
    algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
    chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
    coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
    cwctype deque exception execution filesystem format forward_list fstream functional future
    initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
    memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio
    regex scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept
    stop_token streambuf string string_view syncstream system_error thread tuple type_traits
    typeindex typeinfo unordered_map unordered_set utility valarray variant vector version)

if(NOT IS_DIRECTORY "${CORE_DIR}")
  message(FATAL_ERROR "CORE_DIR (${CORE_DIR}) is not a folder")
endif()
get_filename_component(root "${CORE_DIR}/.." ABSOLUTE)
file(GLOB_RECURSE files "${CORE_DIR}/*.h" "${CORE_DIR}/*.cpp")
string(REPLACE "|" ";" sources "${SOURCES}")
list(FILTER sources INCLUDE REGEX "\\.(h|cpp)$")
list(APPEND files ${sources})
list(REMOVE_DUPLICATES files)

set(faults "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
  file(RELATIVE_PATH shown "${root}" "${file}")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      if(CMAKE_MATCH_1 IN_LIST standard_headers)
        continue()
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*\"(display/[^\"]+)\"")
      if(EXISTS "${root}/${CMAKE_MATCH_1}")
        continue()
      endif()
    endif()
    string(STRIP "${line}" line)
    string(APPEND faults "\n  ${shown}: ${line}")
  endforeach()
endforeach()

list(LENGTH files count)
if(faults)
  message(FATAL_ERROR "The services' core uses only the C++ standard library and its own headers; "
                      "these includes are neither:${faults}")
endif()
message(STATUS "${count} files of the services' core include only standard headers and their own")
