# The main build's part of the fuzz tree: finds a clang that links libFuzzer and makes
# build/fuzz with it, as a sub-build that is brought up to date with every build of all.
# Sets VEK_FUZZ_BIN_DIR to where its targets land; left empty without such a clang.
option(VEK_FUZZ "Build the fuzz targets with clang and libFuzzer too, and run each for a while" ON)
set(VEK_FUZZ_SECONDS 20 CACHE STRING "How long each libFuzzer target runs in its test")
set(VEK_FUZZ_BIN_DIR "")
if(NOT VEK_FUZZ)
  return()
endif()

find_program(VEK_FUZZ_CXX NAMES clang++ clang++-14 DOC "clang++ for the fuzz tree")
if(NOT VEK_FUZZ_CXX)
  message(STATUS "Fuzz: no clang++, so the fuzz targets only replay their corpus")
  return()
endif()

# Only a success is remembered: installing the runtime later is then seen.
if(NOT VEK_FUZZ_CXX_WORKS STREQUAL VEK_FUZZ_CXX)
  set(probe ${CMAKE_CURRENT_BINARY_DIR}/libfuzzer-probe)
  file(WRITE ${probe}.cpp [[
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }
]])
  execute_process(
    COMMAND ${VEK_FUZZ_CXX} -fsanitize=fuzzer,address,undefined ${probe}.cpp -o ${probe}
    RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_VARIABLE probe_error)
  if(NOT probe_result EQUAL 0)
    message(STATUS "Fuzz: ${VEK_FUZZ_CXX} cannot link libFuzzer (install clang's runtime, "
                   "libclang-rt-dev), so the fuzz targets only replay their corpus")
    return()
  endif()
  set(VEK_FUZZ_CXX_WORKS ${VEK_FUZZ_CXX} CACHE INTERNAL "clang++ that linked libFuzzer")
endif()

include(ExternalProject)
ExternalProject_Add(vek_fuzz_tree
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
  CMAKE_ARGS -DVEK_FUZZ_TREE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
             -DCMAKE_CXX_COMPILER=${VEK_FUZZ_CXX}
             -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
  # Two jobs, as the machine is shared; the sub-build decides itself what is stale.
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target vek_fuzz_targets -j2
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)
set(VEK_FUZZ_BIN_DIR ${CMAKE_BINARY_DIR}/fuzz/bin)
message(STATUS "Fuzz: libFuzzer targets built by ${VEK_FUZZ_CXX} in ${CMAKE_BINARY_DIR}/fuzz")
