# Checks that a built Mirlox library exports exactly BltAlphaFast and BltEfectoNoche, by plain
# name and nothing else (no decorated stdcall names such as _BltAlphaFast@28).
#   cmake -DTOOL=<nm or objdump> -DKIND=<elf|pe> -DLIBRARY=<file> -P CheckExports.cmake
if(KIND STREQUAL "pe")
  execute_process(COMMAND ${TOOL} -p ${LIBRARY} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  # The export name table lists one "[ n] Name" line per exported name.
  string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([ \t]*\\[[ 0-9]+\\][^\n]*\n)*)" table "${out}")
  string(REGEX MATCHALL "\\][ \t]+[^ \t\n]+" entries "${CMAKE_MATCH_1}")
else()
  execute_process(COMMAND ${TOOL} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  # Functions only ("T"): a shared object also lists a few linker-made data symbols.
  string(REGEX MATCHALL "[ \t][TtWwi][ \t]+[^ \t\n]+" entries "${out}")
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed on ${LIBRARY}")
endif()
set(names "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^.*[ \t]" "" name "${entry}")
  list(APPEND names "${name}")
endforeach()
list(SORT names)
message(STATUS "exports of ${LIBRARY}: ${names}")
if(NOT names STREQUAL "BltAlphaFast;BltEfectoNoche")
  message(FATAL_ERROR "expected exactly BltAlphaFast;BltEfectoNoche, found: ${names}")
endif()
