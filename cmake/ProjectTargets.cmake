# Build settings shared by every target of the project.

# Implicit conversions that may change a value or its sign are errors as well; sign too, since
# clang's -Wconversion includes it anyway.
set(QEL_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wpedantic -Wconversion
  -Wsign-conversion -Werror)
# GCC 12 in optimised builds reports restrict, array-bounds and stringop warnings inside
# libstdc++'s own std::string and std::vector code (GCC bugs 105329, 107852): "x" + std::string,
# a vector filled from a small array. Only false reports there, so they are off in the builds that
# optimise and no errors elsewhere; the sanitizer build checks the real accesses.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  foreach(warning restrict array-bounds stringop-overflow stringop-overread)
    list(APPEND QEL_WARNINGS -Wno-error=${warning} "$<$<NOT:$<CONFIG:Debug>>:-Wno-${warning}>")
  endforeach()
endif()
if(QEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QEL_FUZZ needs clang (CXX=clang++); libFuzzer comes with it")
  endif()
  # Coverage feedback from all our code, not only from the targets' own files.
  set(QEL_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(QEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

set(QEL_LSAN_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/lsan.supp)
# GTEST_SHUFFLE: the cases of a test program run in a new order each time (the seed is printed), so
# a case that leans on what another one left behind shows.
set(QEL_TEST_ENVIRONMENT
  GTEST_SHUFFLE=1
  QT_QPA_PLATFORM=offscreen
  CANBUS_PLUGIN=virtualcan
  "LSAN_OPTIONS=suppressions=${QEL_LSAN_SUPPRESSIONS}:print_suppressions=0"
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# Warnings as errors and the project's include root for one of our own targets.
function(qel_own_target name scope)
  target_compile_options(${name} PRIVATE ${QEL_WARNINGS})
  target_include_directories(${name} ${scope} ${CMAKE_SOURCE_DIR})
endfunction()

# qel_library(name [SHARED|OBJECT|HEADERS] [SOURCES ...] [LIBS ...]): a library of our own code,
# static unless told. SHARED: loaded by name at run time, so it passes nothing on to who links it.
# OBJECT: its objects go into each program that links it. HEADERS: header only, no SOURCES.
function(qel_library name)
  cmake_parse_arguments(ARG "SHARED;OBJECT;HEADERS" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_HEADERS)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  elseif(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
    qel_own_target(${name} PRIVATE)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  else()
    if(ARG_OBJECT)
      add_library(${name} OBJECT ${ARG_SOURCES})
    else()
      add_library(${name} STATIC ${ARG_SOURCES})
    endif()
    qel_own_target(${name} PUBLIC)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# qel_test_library(name [SOURCES ...] [LIBS ...]): fakes and fixtures shared by tests and benchmarks;
# header only without SOURCES.
function(qel_test_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_SOURCES)
    qel_library(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
  else()
    qel_library(${name} HEADERS LIBS ${ARG_LIBS})
  endif()
endfunction()

# qel_program(name SOURCES ... [LIBS ...]): a program of ours.
function(qel_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  qel_own_target(${name} PRIVATE)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# qel_test(name SOURCES ... [LIBS ...] [MAIN kind] [SERIAL] [COST seconds]): a GoogleTest program
# registered with CTest. Tests run offscreen on the virtual CAN bus. MAIN picks the program's main from testsupport/:
#   none     GoogleTest's own (the default): no Qt application
#   core     a QCoreApplication; with --host-hub PORT the program only hosts a virtual hub
#   bus      a QCoreApplication, and a virtual hub this process hosts for all its tests
#   gui      an offscreen QGuiApplication (painting, fonts)
#   widgets  an offscreen QApplication (widgets, windows)
# SERIAL keeps the test's cases from running beside other tests (for tests that need fixed resources).
# COST, about the seconds the program takes, starts the slow ones first in a parallel run, so the run
# does not end waiting for one that started last; CTest's own timings take over once it has them.
set(QEL_TEST_MAINS none core bus gui widgets)
function(qel_test name)
  cmake_parse_arguments(ARG "SERIAL" "MAIN;COST" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_MAIN)
    set(ARG_MAIN none)
  endif()
  if(NOT ARG_MAIN IN_LIST QEL_TEST_MAINS)
    message(FATAL_ERROR "qel_test(${name}): MAIN ${ARG_MAIN} is none of ${QEL_TEST_MAINS}")
  endif()
  if(ARG_MAIN STREQUAL "none")
    set(main GTest::gtest_main)
  else()
    set(main testsupport_main_${ARG_MAIN})
  endif()
  qel_program(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS} ${main} GTest::gtest GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${QEL_TEST_ENVIRONMENT}" TIMEOUT 300)
  if(ARG_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
  if(ARG_COST)
    set_tests_properties(${name} PROPERTIES COST ${ARG_COST})
  endif()
endfunction()

# qel_bench(name SOURCES ... [LIBS ...]): a benchmark program; built, never run by CTest. Each one
# takes --short, a brief form of every line; tools/bench runs them all so from benches.txt in the
# build folder (the tests' environment first, then the programs).
function(qel_bench name)
  if(NOT QEL_BUILD_BENCH)
    return()
  endif()
  qel_program(${name} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY QEL_BENCHES "bench $<TARGET_FILE:${name}>")
endfunction()

function(qel_write_bench_list)
  get_property(benches GLOBAL PROPERTY QEL_BENCHES)
  set(lines)
  foreach(variable IN LISTS QEL_TEST_ENVIRONMENT)
    list(APPEND lines "env ${variable}")
  endforeach()
  list(APPEND lines ${benches})
  list(JOIN lines "\n" text)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/benches.txt CONTENT "${text}\n")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qel_write_bench_list)
