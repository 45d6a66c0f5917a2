# Runs one libFuzzer target for SECONDS: first over its committed corpus, then on inputs
# of its own. Inputs that reach new code collect in WORK/new (kept between runs, so a
# developer's runs go deeper; merge the worthwhile ones into the corpus), and a crashing
# input is written to WORK as crash-<hash> and named in the output.
#   cmake -DFUZZER=bin -DCORPUS=dir -DWORK=dir -DSECONDS=n [-DDICT=file] -P RunFuzzer.cmake
if(NOT EXISTS "${FUZZER}")
  message(FATAL_ERROR "${FUZZER} is not built: build the target vek_fuzz_tree")
endif()
file(MAKE_DIRECTORY "${WORK}/new")
# Inputs up to 4 KB: longer seeds (deep nesting) are replayed whole by NAME.corpus.
set(args -max_total_time=${SECONDS} -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
         "-artifact_prefix=${WORK}/")
if(DICT)
  list(APPEND args "-dict=${DICT}")
endif()
execute_process(COMMAND "${FUZZER}" ${args} "${WORK}/new" "${CORPUS}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}); the input that failed is in ${WORK}")
endif()
