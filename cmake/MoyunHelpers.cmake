# Common flags for every target of the project, and one-line helpers for
# libraries, tests, fuzzers and benchmarks.

add_library(moyun_options INTERFACE)
target_compile_features(moyun_options INTERFACE cxx_std_17)
target_compile_options(moyun_options INTERFACE
    -Wall -Wextra -Wnon-virtual-dtor -Woverloaded-virtual -Wformat=2
    $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
# Warnings are errors under CI. The choice is kept in the cache; scripts/build
# turns it on in an existing build folder when CI=true comes.
if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" STREQUAL "false")
    set(moyun_ci_default ON)
else()
    set(moyun_ci_default OFF)
endif()
option(MOYUN_WERROR "Treat compiler warnings as errors (on by default when CI is set)" ${moyun_ci_default})
if(MOYUN_WERROR)
    target_compile_options(moyun_options INTERFACE -Werror)
endif()
target_compile_definitions(moyun_options INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CONTEXTLESS_CONNECT QT_NO_CAST_TO_ASCII
    QT_NO_FOREACH QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER
    QT_STRICT_ITERATORS SQLITE_HAS_CODEC)
if(MOYUN_ASAN)
    target_compile_options(moyun_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(moyun_options INTERFACE -fsanitize=address,undefined)
endif()

# add_moyun_library(name SOURCES ... LIBS ...): a static library of the project.
function(add_moyun_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC moyun_options ${ARG_LIBS})
endfunction()

# add_moyun_test(name SOURCES ... LIBS ... [TIMEOUT s]): one QTest executable,
# run by ctest with the offscreen platform and its own scratch folder. The main
# window fetches no tip page from outside (a test that wants one serves it):
# a name lookup of the real address would make window tests wait on the
# network, and the system resolver's own allocation shows as a leak under
# the sanitizers.
function(add_moyun_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE moyun_testsupport Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 600)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FONT_DPI=96;LC_ALL=C.UTF-8;TZ=Asia/Shanghai;MOYUN_TIP_PAGE_URL=")
endfunction()

# add_moyun_fuzzer(name SOURCES ... LIBS ...): a libFuzzer target, only with MOYUN_FUZZ.
function(add_moyun_fuzzer name)
    if(NOT MOYUN_FUZZ)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE moyun_options ${ARG_LIBS})
endfunction()

# add_moyun_bench(name SOURCES ... LIBS ...): a benchmark program that prints its figures.
function(add_moyun_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_link_libraries(${name} PRIVATE moyun_options ${ARG_LIBS})
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt.
function(add_all_subdirectories)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child ${children})
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# `cmake --build build --target format` formats the sources with .clang-format.
find_program(CLANG_FORMAT clang-format)
if(CLANG_FORMAT)
    file(GLOB_RECURSE moyun_format_sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h
        ${CMAKE_SOURCE_DIR}/tests/*.cpp ${CMAKE_SOURCE_DIR}/tests/*.h
        ${CMAKE_SOURCE_DIR}/tools/*.cpp ${CMAKE_SOURCE_DIR}/tools/*.h
        ${CMAKE_SOURCE_DIR}/bench/*.cpp ${CMAKE_SOURCE_DIR}/bench/*.h)
    add_custom_target(format COMMAND ${CLANG_FORMAT} -i ${moyun_format_sources} COMMENT "Formatting sources")
endif()
