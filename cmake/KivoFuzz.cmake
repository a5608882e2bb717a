# libFuzzer targets, each run as a test for KIVO_FUZZ_SECONDS over its seeds.

set(KIVO_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined)
# For libraries the targets link: coverage and the targets' sanitizers, no main.
set(KIVO_FUZZ_LIBRARY_FLAGS -fsanitize=fuzzer-no-link,address,undefined)

# kivo_fuzz_target(Name source... LIBRARIES lib...)
function(kivo_fuzz_target target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBRARIES")
  add_executable(${target} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES})
  target_compile_options(${target} PRIVATE ${KIVO_FUZZ_FLAGS})
  target_link_options(${target} PRIVATE ${KIVO_FUZZ_FLAGS})
endfunction()

# kivo_fuzz_test(Name seed-folder [extra libFuzzer flags...])
# New inputs go to a corpus in the build tree; the committed seeds only seed it.
function(kivo_fuzz_test target seeds)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus/${target})
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${target}
    COMMAND ${target} -max_total_time=${KIVO_FUZZ_SECONDS} -max_len=16384 -timeout=10
            -rss_limit_mb=2048 -print_final_stats=1 ${ARGN} ${corpus} ${seeds})
  set_tests_properties(${target} PROPERTIES TIMEOUT 0 LABELS fuzz)
endfunction()
