# Shared build settings and the helpers that declare engine libraries and their tests.

add_library(engine_options INTERFACE)
target_compile_options(engine_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_compile_definitions(engine_options INTERFACE _FILE_OFFSET_BITS=64)
find_package(Threads REQUIRED)
target_link_libraries(engine_options INTERFACE Threads::Threads)

if(ENV_SANITIZE)
    set(ENV_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    # Test, fuzz-replay and benchmark code is most of what a sanitizer build compiles and
    # little of what its tests run: it is compiled unoptimised, which takes a third of the
    # time (see mark_test_code).
    target_compile_options(engine_options INTERFACE ${ENV_SANITIZER_FLAGS}
        $<IF:$<BOOL:$<TARGET_PROPERTY:ENV_TEST_CODE>>,-O0,-O1>)
    target_link_options(engine_options INTERFACE ${ENV_SANITIZER_FLAGS})
    # Line tables are all a sanitizer report needs for its file:line frames; full debug
    # information (-g) doubles the objects' size and a quarter of the test code's compile
    # time (docs/building.md).
    set(ENV_SANITIZE_DEBUG_INFO -g1 CACHE STRING
        "Debug information of the sanitizer build: -g1 (line tables) or -g (for a debugger)")
    target_compile_options(engine_options INTERFACE ${ENV_SANITIZE_DEBUG_INFO})
endif()

# Headers most test files include. A test file's own code is small beside them, so each
# test program reads them once, into a precompiled header (docs/building.md). Engine
# libraries gain nothing from one: their optimised code generation outweighs reading
# headers, which their batches already share.
set(ENV_TEST_PRECOMPILED_HEADERS <gtest/gtest.h> <algorithm> <cmath> <cstring> <functional>
    <memory> <string> <vector>)

# mark_test_code(<folder>): every target declared in the folder and the folders below it is
# test code (the property ENV_TEST_CODE); the GoogleTest ones precompile the test headers.
function(mark_test_code folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            set_property(TARGET ${target} PROPERTY ENV_TEST_CODE ON)
            get_target_property(libraries ${target} LINK_LIBRARIES)
            if(ENV_PRECOMPILED_HEADERS AND "GTest::gtest" IN_LIST libraries)
                target_precompile_headers(${target} PRIVATE ${ENV_TEST_PRECOMPILED_HEADERS})
            endif()
        endif()
    endforeach()
    get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(child ${folders})
        mark_test_code(${child})
    endforeach()
endfunction()

# Coverage feedback for libFuzzer in all code; the fuzz programs link libFuzzer itself.
if(ENV_FUZZ)
    target_compile_options(engine_options INTERFACE -fsanitize=fuzzer-no-link)
    target_link_options(engine_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

set(ENV_ENGINE_UNITY_BATCH 16 CACHE STRING "Files per batch of an engine library's unity build")

# engine_library(<name> [DEPENDS <libraries>...] [REGISTERS] [EXCLUDE <files>...]
#                [SOURCES <files>...])
# One static library per engine folder; its sources are the folder's .cpp files, or only
# the SOURCES given, for a second library that a folder holds above the first (its script
# functions and console types standing on the console while the rest stands below it).
# REGISTERS marks a library whose files declare static registration records (script
# functions, classes): nothing refers to those objects by name, so every program links
# such libraries whole (see link_registered_libraries).
# Libraries may depend on each other in a cycle (the platform layer declares what
# platformLinux implements); CMake repeats such static libraries on the link line, often
# enough for a chain of references that runs down and up the layers four times (the
# program's frame reaching the ambient sound, the interiors, the scene objects and their
# polygon lists).
function(engine_library name)
    cmake_parse_arguments(ARG "REGISTERS" "" "DEPENDS;EXCLUDE;SOURCES" ${ARGN})
    if(ARG_SOURCES)
        list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
    else()
        file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    endif()
    foreach(excluded ${ARG_EXCLUDE})
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
    endforeach()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/engine)
    target_link_libraries(${name} PUBLIC engine_options ${ARG_DEPENDS})
    # Engine code throws and catches nothing.
    target_compile_options(${name} PRIVATE -fno-exceptions)
    set_target_properties(${name} PROPERTIES LINK_INTERFACE_MULTIPLICITY 4)
    if(ENV_UNITY_BUILD)
        # A batch reads the headers its files share once. No two files of a library share
        # a file-local name. A batch is one object, linked whole into a program that uses
        # any of its files: a file whose static initialiser installs a hook, or whose
        # system headers define macros of common words (X11's None, Status, Bool), is
        # kept out with SKIP_UNITY_BUILD_INCLUSION (docs/building.md).
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON
            UNITY_BUILD_BATCH_SIZE ${ENV_ENGINE_UNITY_BATCH})
        # GCC takes a batch's files for headers and warns of each class that uses a type
        # from a file's unnamed namespace.
        target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
    set_property(GLOBAL APPEND PROPERTY ENV_ALL_LIBRARIES ${name})
    if(ARG_REGISTERS)
        set_property(GLOBAL APPEND PROPERTY ENV_REGISTERED_LIBRARIES ${name})
    endif()
endfunction()

# link_registered_libraries(<target> [UPTO <library>]): links every registering library
# (declared no later than <library>, when given) into the program whole, so that all
# their registration records are present. The libraries are also on the normal link
# line; the linker takes nothing twice.
function(link_registered_libraries target)
    cmake_parse_arguments(ARG "" "UPTO" "" ${ARGN})
    get_property(all GLOBAL PROPERTY ENV_ALL_LIBRARIES)
    get_property(libraries GLOBAL PROPERTY ENV_REGISTERED_LIBRARIES)
    set(limit 1000000)
    if(ARG_UPTO)
        list(FIND all ${ARG_UPTO} limit)
    endif()
    set(files "")
    foreach(library ${libraries})
        list(FIND all ${library} position)
        if(position GREATER limit)
            continue()
        endif()
        list(APPEND files $<TARGET_FILE:${library}>)
        target_link_libraries(${target} PRIVATE ${library})
    endforeach()
    if(files)
        target_link_options(${target} PRIVATE
            "LINKER:--whole-archive" ${files} "LINKER:--no-whole-archive")
    endif()
endfunction()
