# Build helpers shared by every subsystem folder.

# Build speed. Compiles go through ccache when it is installed; its cache lives
# in the user's cache directory (~/.cache/ccache unless CCACHE_DIR says
# otherwise), so a later build on the same machine reuses it. With clang the
# GoogleTest header is precompiled once and shared by every test binary; with
# clang and GCC the libraries share the standard headers precompiled; binaries
# link with lld when it is there.
option(KL_CCACHE "Compile through ccache when it is installed" ON)
# Measured: the shared header saves about a fifth of a sanitized test file's
# compile with clang and nothing with GCC 12, so it is used with clang only.
option(KL_TEST_PCH "Precompile the GoogleTest header for the test binaries (clang)" ON)
# The standard headers nearly every library file includes, precompiled once and
# shared by the libraries and tools: measured with -ftime-trace, reading them
# was most of a unity batch's front end under the sanitizers, and with GCC 12
# at -O2 parsing was two fifths of a library batch's time (-ftime-report);
# a cold Release build took 616 s of CPU with the header, 700 s without.
option(KL_LIB_PCH "Precompile the standard headers the libraries share" ON)
option(KL_LLD "Link with lld when it is installed" ON)
option(KL_TESTS "Build and register the test binaries (OFF: the programs only)" ON)
# A test process costs about a fifth of a CPU second under the sanitizers
# before its test starts (mapping the shadow memory and the arenas, the leak
# check at exit): run test by test, the gameplay tests took 57 CPU seconds,
# run whole 2.4. With KL_TEST_WHOLE (CI's sanitizer tree) each subsystem's
# test binary is one ctest test, run whole (every binary passes run whole, see
# docs/building-and-testing.md), so a fixture its suite sets up once is made once a binary; the
# end-to-end binaries of tests/, a few long tests each, keep one ctest test a
# test, so that they run side by side. Off, every GoogleTest test is a ctest
# test of its own (ctest -R NAME in a working tree).
option(KL_TEST_WHOLE "Run each subsystem's test binary whole, as one ctest test" OFF)
# Binaries that do not pass run whole yet, kept test by test until each of
# their tests leaves nothing behind (none now: add a binary's name here while
# one of its tests depends on what an earlier one left).
set(KL_TEST_EACH_BINARIES "")
# Unity builds: each target's sources compile in batches of KL_UNITY_BATCH
# files, one compiler run a batch, so the headers a folder shares are read and
# their inline code generated once a batch, not once a file. CI's trees use it;
# a working tree may leave it off to rebuild one file at a time. Files of one
# batch share a translation unit: two files may not both define the same name
# at file scope, not even in an anonymous namespace or as a static. Rename one,
# or keep a file out of the batches in cmake/unity_apart.txt. Sixteen files a
# batch took a cold sanitizer build 6% less CPU than eight, thirty-two no less
# than sixteen.
option(KL_UNITY "Compile each target's sources in unity batches" OFF)
set(KL_UNITY_BATCH 16 CACHE STRING "Source files per unity batch")
if(KL_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(KL_CCACHE_PROGRAM ccache)
  if(KL_CCACHE_PROGRAM)
    # ccache caches compiles that use a precompiled header only with these relaxed.
    set(kl_launcher env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${KL_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${kl_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${kl_launcher})
  endif()
endif()
if(KL_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld KL_HAVE_LLD)
  if(KL_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# The fuzz build's instrumentation, in one place: coverage and sanitizers on
# every library (so the fuzzers are guided through the code they reach), and
# the fuzzer's own runtime on the fuzz targets. Every sanitizer finding is
# fatal, so a fuzz run fails on undefined behaviour too.
set(KL_FUZZ_COMPILE_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
set(KL_FUZZ_LINK_FLAGS -fsanitize=address,undefined)
set(KL_FUZZ_TARGET_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)

set(KL_WARNINGS -Wall -Wextra)
# GCC 12's flow-based warnings misfire at -O2 on libstdc++'s own vector and
# string code (inlined copies it cannot prove in range); out-of-bounds accesses
# are caught by the sanitizer build instead. Debug builds keep every warning.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND KL_WARNINGS $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread -Wno-array-bounds>)
endif()

function(kl_common_options target)
  target_compile_options(${target} PRIVATE ${KL_WARNINGS})
  if(KL_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KL_UNITY_BATCH})
    set_property(GLOBAL APPEND PROPERTY KL_UNITY_TARGETS ${target})
  endif()
  # Runs must replay exactly: no fused multiply-add contraction, no fast-math.
  target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  if(KL_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE ${KL_FUZZ_COMPILE_FLAGS})
    target_link_options(${target} PUBLIC ${KL_FUZZ_LINK_FLAGS})
  endif()
  if(KL_SANITIZE)
    # -O1 keeps the sanitized tests fast without losing useful stack traces.
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O1> -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# kl_library_pch(target): the target (a library or tool built with -fno-pie)
# reuses the one precompiled header of standard headers, made with exactly the
# libraries' options.
set(KL_LIB_PCH_HEADERS <algorithm> <array> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <functional> <map> <memory> <new> <string> <string_view> <unordered_map> <utility> <vector>)
function(kl_library_pch target)
  if(NOT KL_LIB_PCH OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(Clang|GNU)$")
    return()
  endif()
  if(NOT TARGET kl_lib_pch)
    file(WRITE ${CMAKE_BINARY_DIR}/kl_lib_pch.cpp "// The libraries' precompiled standard headers are made from this file.\n")
    add_library(kl_lib_pch OBJECT ${CMAKE_BINARY_DIR}/kl_lib_pch.cpp)
    kl_common_options(kl_lib_pch)
    target_compile_options(kl_lib_pch PRIVATE -fno-pie)
    target_precompile_headers(kl_lib_pch PRIVATE ${KL_LIB_PCH_HEADERS})
    # Without a timestamp in it, ccache can cache the header and its users.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      target_compile_options(kl_lib_pch PRIVATE -Xclang -fno-pch-timestamp)
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM kl_lib_pch)
endfunction()

# Executables link without PIE so that code and static data stay below 4 GB.
function(kl_executable_options target)
  kl_common_options(${target})
  target_compile_options(${target} PRIVATE -fno-pie)
  target_link_options(${target} PRIVATE -no-pie)
endfunction()

# Links the project's static libraries whole (every object, so self-registering
# statics stay), each exactly once per executable. A library only records what it
# depends on; at the end of configuration kl_finalize_links() gives every
# executable the closure of its libraries inside one --whole-archive group, so
# no library can be pulled in twice. Imported and external libraries link as usual.
function(kl_link_whole target scope)
  get_target_property(target_type ${target} TYPE)
  foreach(dep ${ARGN})
    # Imported targets, flags and paths link as usual. A plain name may be a
    # project library not defined yet (folders are added lowest first, tests and
    # tools later); kl_finalize_links() sorts those out once all targets exist.
    set(external FALSE)
    if(dep MATCHES "::|^-|/")
      set(external TRUE)
    elseif(TARGET ${dep})
      get_target_property(dep_imported ${dep} IMPORTED)
      if(dep_imported)
        set(external TRUE)
      endif()
    endif()
    if(external)
      target_link_libraries(${target} ${scope} ${dep})
      continue()
    endif()
    set_property(GLOBAL APPEND PROPERTY KL_DEPS_${target} ${dep})
    if(target_type STREQUAL "EXECUTABLE")
      set_property(GLOBAL APPEND PROPERTY KL_EXECUTABLES ${target})
    elseif(TARGET ${dep} AND NOT scope STREQUAL "PRIVATE")
      # Compile-time usage requirements of the dependency, without linking it.
      set(usage_scope ${scope})
      if(target_type STREQUAL "INTERFACE_LIBRARY")
        set(usage_scope INTERFACE)
      endif()
      target_include_directories(${target} ${usage_scope} $<TARGET_PROPERTY:${dep},INTERFACE_INCLUDE_DIRECTORIES>)
      target_compile_definitions(${target} ${usage_scope} $<TARGET_PROPERTY:${dep},INTERFACE_COMPILE_DEFINITIONS>)
    endif()
  endforeach()
endfunction()

function(kl_collect_link_closure lib out_var)
  get_property(seen GLOBAL PROPERTY KL_CLOSURE_SEEN)
  if(lib IN_LIST seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY KL_CLOSURE_SEEN ${lib})
  get_property(deps GLOBAL PROPERTY KL_DEPS_${lib})
  foreach(dep ${deps})
    kl_collect_link_closure(${dep} ignored)
  endforeach()
endfunction()

# The files cmake/unity_apart.txt names (paths from the source root) compile
# on their own: each defines a name at file scope that another file of its
# target defines too, or changes name lookup for the files after it.
function(kl_unity_apart)
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/unity_apart.txt apart REGEX "^[^#]")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/unity_apart.txt)
  list(TRANSFORM apart PREPEND ${PROJECT_SOURCE_DIR}/)
  get_property(targets GLOBAL PROPERTY KL_UNITY_TARGETS)
  foreach(target ${targets})
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(src ${sources})
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
      if(path IN_LIST apart)
        set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()

# Call once, after every subsystem folder has been added.
function(kl_finalize_links)
  if(KL_UNITY)
    kl_unity_apart()
  endif()
  get_property(executables GLOBAL PROPERTY KL_EXECUTABLES)
  list(REMOVE_DUPLICATES executables)
  foreach(exe ${executables})
    set_property(GLOBAL PROPERTY KL_CLOSURE_SEEN "")
    get_property(direct GLOBAL PROPERTY KL_DEPS_${exe})
    foreach(dep ${direct})
      kl_collect_link_closure(${dep} ignored)
    endforeach()
    get_property(closure GLOBAL PROPERTY KL_CLOSURE_SEEN)
    set(archives "")
    foreach(lib ${closure})
      if(NOT TARGET ${lib})
        target_link_libraries(${exe} PRIVATE ${lib})
        continue()
      endif()
      get_target_property(lib_type ${lib} TYPE)
      if(lib_type STREQUAL "STATIC_LIBRARY")
        list(APPEND archives ${lib})
      elseif(lib_type STREQUAL "INTERFACE_LIBRARY")
        target_link_libraries(${exe} PRIVATE ${lib})
      endif()
    endforeach()
    if(archives)
      target_link_libraries(${exe} PRIVATE "-Wl,--whole-archive" ${archives} "-Wl,--no-whole-archive")
    endif()
  endforeach()
endfunction()

# kl_add_subsystem(name SOURCES a.cpp ... DEPS lib ... TESTS a_test.cpp ... TEST_DEPS lib ...
#                  TEST_ENVIRONMENT VAR=value)
# Makes one static library, linked whole into its users so that self-registering
# statics survive, and one GoogleTest binary bin/<name>_test for the folder.
# TEST_ENVIRONMENT: one variable set for every test of the folder.
function(kl_add_subsystem name)
  cmake_parse_arguments(A "" "TEST_ENVIRONMENT" "SOURCES;DEPS;TESTS;TEST_DEPS" ${ARGN})
  if(A_SOURCES)
    add_library(${name} STATIC ${A_SOURCES})
    kl_common_options(${name})
    target_compile_options(${name} PRIVATE -fno-pie)
    kl_library_pch(${name})
    kl_link_whole(${name} PUBLIC ${A_DEPS})
    target_link_libraries(${name} PUBLIC Threads::Threads)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    kl_link_whole(${name} INTERFACE ${A_DEPS})
  endif()
  if(A_TESTS)
    # Read by kl_test_binary (a function sees its caller's variables).
    set(KL_TEST_ENV "${A_TEST_ENVIRONMENT}")
    kl_test_binary(${name}_test ${A_TESTS})
    kl_link_whole(${name}_test PRIVATE ${name} ${A_TEST_DEPS})
  endif()
endfunction()

# kl_add_tests(name TESTS a_test.cpp ... DEPS lib ... [TIMEOUT seconds]
#              [PROPERTIES name value ...]): one GoogleTest binary bin/<name>_test
# for a folder whose sources belong to a larger library; PROPERTIES go to each
# of its tests (a ctest fixture, say).
function(kl_add_tests name)
  cmake_parse_arguments(A "" "TEST_ENVIRONMENT;TIMEOUT" "TESTS;DEPS;PROPERTIES" ${ARGN})
  set(KL_TEST_ENV "${A_TEST_ENVIRONMENT}")
  set(KL_TEST_TIMEOUT "${A_TIMEOUT}")
  set(KL_TEST_PROPERTIES "${A_PROPERTIES}")
  kl_test_binary(${name}_test ${A_TESTS})
  kl_link_whole(${name}_test PRIVATE ${A_DEPS})
endfunction()

# A test file's own code is set-up and assertions calling into the libraries,
# which keep -O1 under the sanitizers: the test binaries' sources compile at -O0
# there. Optimising the instrumented assertion macros took about a third of the
# sanitizer build's compile time (a test file compiled in twice its -O0 time),
# for code that runs once a test.
function(kl_test_code_options target)
  if(KL_SANITIZE)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
  endif()
endfunction()

# kl_test_binary(bin sources...): the part every GoogleTest binary shares.
# With KL_TESTS off (a tree for the programs only) the binary is still defined,
# so folders may add to it, but left out of 'all' and out of ctest.
function(kl_test_binary test_bin)
  set(exclude "")
  if(NOT KL_TESTS)
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  add_executable(${test_bin} ${exclude} ${ARGN})
  kl_executable_options(${test_bin})
  kl_test_code_options(${test_bin})
  target_link_libraries(${test_bin} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${test_bin} PRIVATE KL_SAMPLE_DISC="${KL_SAMPLE_DISC}"
    KL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KL_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  if(NOT KL_TESTS)
    return()
  endif()
  if(KL_TEST_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # One precompiled GoogleTest header for every test binary, made with exactly
    # the test binaries' options.
    if(NOT TARGET kl_test_pch)
      file(WRITE ${CMAKE_BINARY_DIR}/kl_test_pch.cpp "// The precompiled GoogleTest header is made from this file.\n")
      add_library(kl_test_pch OBJECT ${CMAKE_BINARY_DIR}/kl_test_pch.cpp)
      kl_executable_options(kl_test_pch)
      kl_test_code_options(kl_test_pch)
      target_link_libraries(kl_test_pch PRIVATE GTest::gtest)
      target_precompile_headers(kl_test_pch PRIVATE <gtest/gtest.h>)
      # Without a timestamp in it, ccache can cache the header and its users.
      target_compile_options(kl_test_pch PRIVATE -Xclang -fno-pch-timestamp)
    endif()
    target_precompile_headers(${test_bin} REUSE_FROM kl_test_pch)
  endif()
  set(properties "")
  if(KL_TEST_ENV)
    list(APPEND properties ENVIRONMENT "${KL_TEST_ENV}")
  endif()
  # A binary of long whole-game runs may name its own limit in seconds (ctest's default otherwise).
  if(KL_TEST_TIMEOUT)
    list(APPEND properties TIMEOUT ${KL_TEST_TIMEOUT})
  endif()
  list(APPEND properties ${KL_TEST_PROPERTIES})
  if(KL_TEST_WHOLE AND NOT CMAKE_CURRENT_SOURCE_DIR MATCHES "^${PROJECT_SOURCE_DIR}/tests(/|$)"
     AND NOT test_bin IN_LIST KL_TEST_EACH_BINARIES)
    # One ctest test runs the whole binary; gtest's report of each test goes
    # to gtest/<binary>.xml (scripts/test.sh counts them).
    set(env "GTEST_OUTPUT=xml:${CMAKE_BINARY_DIR}/gtest/")
    if(KL_TEST_ENV)
      list(APPEND env "${KL_TEST_ENV}")
    endif()
    if(NOT KL_TEST_TIMEOUT)
      set(KL_TEST_TIMEOUT 900)
    endif()
    add_test(NAME ${test_bin} COMMAND ${test_bin})
    set_tests_properties(${test_bin} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${KL_TEST_TIMEOUT} LABELS whole_binary
      ${KL_TEST_PROPERTIES})
    return()
  endif()
  if(properties)
    gtest_discover_tests(${test_bin} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  else()
    gtest_discover_tests(${test_bin} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# kl_add_split_library(name DEPS ...): a static library whose sources are
# added by its sub-folders with target_sources (cycles between parts of one
# subsystem are then no concern of the linker).
function(kl_add_split_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_library(${name} STATIC)
  kl_common_options(${name})
  target_compile_options(${name} PRIVATE -fno-pie)
  kl_library_pch(${name})
  kl_link_whole(${name} PUBLIC ${A_DEPS})
  target_link_libraries(${name} PUBLIC Threads::Threads)
endfunction()

# kl_add_tool(name SOURCES ... DEPS ...): a host program of tools/.
function(kl_add_tool name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  kl_executable_options(${name})
  kl_library_pch(${name})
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
  target_compile_options(${name} PRIVATE ${KL_FUZZ_TARGET_FLAGS})
  target_link_options(${name} PRIVATE ${KL_FUZZ_TARGET_FLAGS})
  kl_link_whole(${name} PRIVATE ${A_DEPS})
endfunction()

# kl_shared_run(name ARGS "kerbline's arguments" [TIMEOUT seconds]): one
# kerbline run that several tests read, made once as the ctest fixture
# shared_run_<name> (tests/shared_run.cmake): its save in
# tests/shared_runs/<name>/save, its output in run.log there (standard output
# and errors as they came) and its exit status in status. A reader requires
# the fixture (FIXTURES_REQUIRED shared_run_<name>) and reads the folder, whose
# path kl_shared_run_dir(name out_var) gives; kl_shared_run_test(test name
# [PASS regex] [FAIL regex]) checks the run as ctest's PASS_ and
# FAIL_REGULAR_EXPRESSION would have checked it run on its own. A ';' in
# either would divide it on the way (no escape survives both list splits), so
# a pattern matches one with '.' (scripts/check_test_regexes.py holds to it).
function(kl_shared_run_dir name out_var)
  set(${out_var} ${PROJECT_BINARY_DIR}/tests/shared_runs/${name} PARENT_SCOPE)
endfunction()
function(kl_shared_run name)
  cmake_parse_arguments(A "" "ARGS;TIMEOUT" "" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 900)
  endif()
  kl_shared_run_dir(${name} dir)
  add_test(NAME shared_run_${name} COMMAND ${CMAKE_COMMAND} -DKERBLINE=$<TARGET_FILE:kerbline> -DDIR=${dir}
    "-DARGS=${A_ARGS}" -P ${PROJECT_SOURCE_DIR}/tests/shared_run.cmake)
  set_tests_properties(shared_run_${name} PROPERTIES TIMEOUT ${A_TIMEOUT} FIXTURES_SETUP shared_run_${name})
endfunction()
function(kl_shared_run_test test name)
  cmake_parse_arguments(A "" "PASS;FAIL" "" ${ARGN})
  kl_shared_run_dir(${name} dir)
  set(checks "")
  if(DEFINED A_PASS)
    list(APPEND checks "-DPASS=${A_PASS}")
  endif()
  if(DEFINED A_FAIL)
    list(APPEND checks "-DFAIL=${A_FAIL}")
  endif()
  add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} -DDIR=${dir} ${checks} -P ${PROJECT_SOURCE_DIR}/tests/shared_run_check.cmake)
  set_tests_properties(${test} PROPERTIES TIMEOUT 60 FIXTURES_REQUIRED shared_run_${name})
endfunction()
