# libFuzzer targets, each run as a test for KIVO_FUZZ_SECONDS over its seeds.

set(KIVO_FUZZ_SANITIZERS "address,undefined" CACHE STRING "Sanitizers the fuzz targets run under, besides libFuzzer")
set(sanitizers "")
if(KIVO_FUZZ_SANITIZERS)
  set(sanitizers ",${KIVO_FUZZ_SANITIZERS}")
endif()
set(KIVO_FUZZ_FLAGS -fsanitize=fuzzer${sanitizers})
# For libraries the targets link: coverage and the targets' sanitizers, no main.
set(KIVO_FUZZ_LIBRARY_FLAGS -fsanitize=fuzzer-no-link${sanitizers})

# kivo_fuzz_target(Name source... LIBRARIES lib...)
function(kivo_fuzz_target target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBRARIES")
  add_executable(${target} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES})
  target_compile_options(${target} PRIVATE ${KIVO_FUZZ_FLAGS})
  target_link_options(${target} PRIVATE ${KIVO_FUZZ_FLAGS})
endfunction()

# The corpus of new inputs. The presets share one, so inputs the fast build
# finds are replayed (and fuzzed further) under the sanitizers.
set(KIVO_FUZZ_CORPUS "${CMAKE_BINARY_DIR}/corpus" CACHE PATH "Folder of the fuzz targets' corpora, one subfolder each")

# kivo_fuzz_test(Name seed-folder [extra libFuzzer flags...])
# New inputs go to the corpus; the committed seeds only seed it.
function(kivo_fuzz_test target seeds)
  set(corpus ${KIVO_FUZZ_CORPUS}/${target})
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${target}
    COMMAND ${target} -max_total_time=${KIVO_FUZZ_SECONDS} -max_len=16384 -timeout=10
            -rss_limit_mb=2048 -print_final_stats=1 ${ARGN} ${corpus} ${seeds})
  set_tests_properties(${target} PROPERTIES TIMEOUT 0 LABELS fuzz)
  # A run that ends normally leaves nothing in the temporary folder.
  add_test(NAME ${target}.leaves_nothing
    COMMAND ${CMAKE_COMMAND} -DTARGET=$<TARGET_FILE:${target}> -DSEEDS=${seeds}
            -DDIR=${CMAKE_CURRENT_BINARY_DIR}/${target}.leaves_nothing
            -P ${PROJECT_SOURCE_DIR}/cmake/fuzz-leaves-nothing.cmake)
  set_tests_properties(${target}.leaves_nothing PROPERTIES LABELS fuzz)
endfunction()
