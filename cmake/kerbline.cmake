# Build helpers shared by every subsystem folder.

set(KL_WARNINGS -Wall -Wextra)

function(kl_common_options target)
  target_compile_options(${target} PRIVATE ${KL_WARNINGS})
  # Runs must replay exactly: no fused multiply-add contraction, no fast-math.
  target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  if(KL_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Coverage on every library, so the fuzzers are guided through the code they reach.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
  if(KL_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# Executables link without PIE so that code and static data stay below 4 GB.
function(kl_executable_options target)
  kl_common_options(${target})
  target_compile_options(${target} PRIVATE -fno-pie)
  target_link_options(${target} PRIVATE -no-pie)
endfunction()

# Links static libraries whole (every object, so self-registering statics stay)
# and anything else as it is. A library must always be linked the same way.
function(kl_link_whole target scope)
  foreach(dep ${ARGN})
    set(dep_type OTHER)
    if(TARGET ${dep})
      get_target_property(dep_type ${dep} TYPE)
    endif()
    if(dep_type STREQUAL "STATIC_LIBRARY")
      target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${dep}>")
    else()
      target_link_libraries(${target} ${scope} ${dep})
    endif()
  endforeach()
endfunction()

# kl_add_subsystem(name SOURCES a.cpp ... DEPS lib ... TESTS a_test.cpp ... TEST_DEPS lib ...)
# Makes one static library, linked whole into its users so that self-registering
# statics survive, and one GoogleTest binary bin/<name>_test for the folder.
function(kl_add_subsystem name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;TESTS;TEST_DEPS" ${ARGN})
  if(A_SOURCES)
    add_library(${name} STATIC ${A_SOURCES})
    kl_common_options(${name})
    target_compile_options(${name} PRIVATE -fno-pie)
    kl_link_whole(${name} PUBLIC ${A_DEPS})
    target_link_libraries(${name} PUBLIC Threads::Threads)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    kl_link_whole(${name} INTERFACE ${A_DEPS})
  endif()
  if(A_TESTS)
    set(test_bin ${name}_test)
    add_executable(${test_bin} ${A_TESTS})
    kl_executable_options(${test_bin})
    kl_link_whole(${test_bin} PRIVATE ${name} ${A_TEST_DEPS})
    target_link_libraries(${test_bin} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${test_bin} PRIVATE KL_SAMPLE_DISC="${KL_SAMPLE_DISC}"
      KL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KL_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
    gtest_discover_tests(${test_bin} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# kl_add_tests(name TESTS a_test.cpp ... DEPS lib ...): one GoogleTest binary
# bin/<name>_test for a folder whose sources belong to a larger library.
function(kl_add_tests name)
  cmake_parse_arguments(A "" "" "TESTS;DEPS" ${ARGN})
  set(test_bin ${name}_test)
  add_executable(${test_bin} ${A_TESTS})
  kl_executable_options(${test_bin})
  kl_link_whole(${test_bin} PRIVATE ${A_DEPS})
  target_link_libraries(${test_bin} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${test_bin} PRIVATE KL_SAMPLE_DISC="${KL_SAMPLE_DISC}"
    KL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KL_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  gtest_discover_tests(${test_bin} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# kl_add_split_library(name DEPS ...): a static library whose sources are
# added by its sub-folders with target_sources (cycles between parts of one
# subsystem are then no concern of the linker).
function(kl_add_split_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_library(${name} STATIC)
  kl_common_options(${name})
  target_compile_options(${name} PRIVATE -fno-pie)
  kl_link_whole(${name} PUBLIC ${A_DEPS})
  target_link_libraries(${name} PUBLIC Threads::Threads)
endfunction()

# kl_add_tool(name SOURCES ... DEPS ...): a host program of tools/.
function(kl_add_tool name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  kl_executable_options(${name})
  kl_link_whole(${name} PRIVATE ${A_DEPS})
endfunction()

# kl_add_bench(name SOURCES ... DEPS ...): a Google Benchmark binary in bin/.
function(kl_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  kl_executable_options(${name})
  kl_link_whole(${name} PRIVATE ${A_DEPS})
  target_link_libraries(${name} PRIVATE benchmark::benchmark)
endfunction()

# kl_add_fuzzer(name SOURCES ... DEPS ...): a libFuzzer target, only with clang and KL_FUZZ.
function(kl_add_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT KL_FUZZ OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  kl_executable_options(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  kl_link_whole(${name} PRIVATE ${A_DEPS})
endfunction()
