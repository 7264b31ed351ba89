# cmake -DNM=... -DMODULE=... -DOUTPUT=... -P exported_symbols.cmake
# Writes the dynamic list (ld --dynamic-list) of the symbols the module MODULE takes from the
# program: every symbol it leaves undefined, its version left off. The program exports those of
# them it defines, and no others.
execute_process(COMMAND "${NM}" -D --undefined-only "${MODULE}" OUTPUT_VARIABLE undefined
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} -D --undefined-only ${MODULE} failed: ${result}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${undefined}")
set(list "{\n")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* [Uw] ([^@ ]+).*$" "\\1" symbol "${line}")
  if(NOT symbol STREQUAL line)
    string(APPEND list "  \"${symbol}\";\n")
  endif()
endforeach()
string(APPEND list "};\n")
# Written only when it changes, so that the program is linked again only then.
file(WRITE "${OUTPUT}.new" "${list}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
