# Helpers that every folder's CMakeLists.txt uses, so each one stays a few lines.

# project_library(NAME SOURCES ... [DEPS public...] [PRIVATE_DEPS ...])
# A static library; its headers are included from the repository root ("engine/core/World.h").
function(project_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# project_test(NAME LABEL label SOURCES ... DEPS ...)
# A GoogleTest program, its tests registered one by one with CTest under the folder's label.
function(project_test name)
  cmake_parse_arguments(A "" "LABEL" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    PROJECT_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PROJECT_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${A_LABEL}" TIMEOUT 300)
endfunction()

# project_fuzzer(NAME SOURCES harness.cpp DEPS ... CORPUS dir)
# The harness defines LLVMFuzzerTestOneInput. It is always built with a replay driver and its
# corpus runs as a test; with CLIENT_FUZZ (clang) a libFuzzer program NAME is built as well.
function(project_fuzzer name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;DEPS" ${ARGN})
  if(NOT TARGET fuzz_replay_main)
    add_library(fuzz_replay_main STATIC ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)  # built once for all
  endif()
  add_executable(${name}_replay ${A_SOURCES})
  set_target_properties(${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  target_link_libraries(${name}_replay PRIVATE ${A_DEPS} fuzz_replay_main)
  add_test(NAME ${name}.corpus COMMAND ${name}_replay ${A_CORPUS})
  set_tests_properties(${name}.corpus PROPERTIES LABELS fuzz TIMEOUT 300)
  if(CLIENT_FUZZ)
    add_executable(${name} ${A_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${A_DEPS})
  endif()
endfunction()

# project_bench(NAME SOURCES ... DEPS ...): a Google Benchmark program in bin/.
function(project_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
endfunction()
