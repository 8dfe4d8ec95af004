# Shared build settings and the helpers that declare engine libraries and their tests.

add_library(engine_options INTERFACE)
target_compile_options(engine_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_compile_definitions(engine_options INTERFACE _FILE_OFFSET_BITS=64)
find_package(Threads REQUIRED)
target_link_libraries(engine_options INTERFACE Threads::Threads)

if(ENV_SANITIZE)
    set(ENV_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    target_compile_options(engine_options INTERFACE ${ENV_SANITIZER_FLAGS} -O1)
    target_link_options(engine_options INTERFACE ${ENV_SANITIZER_FLAGS})
endif()

# engine_library(<name> [DEPENDS <libraries>...])
# One static library per engine folder; its sources are the folder's .cpp files.
# Libraries may depend on each other in a cycle (the platform layer declares what
# platformLinux implements); CMake repeats such static libraries on the link line.
function(engine_library name)
    cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(excluded ${ARG_EXCLUDE})
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
    endforeach()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/engine)
    target_link_libraries(${name} PUBLIC engine_options ${ARG_DEPENDS})
    # Engine code throws and catches nothing.
    target_compile_options(${name} PRIVATE -fno-exceptions)
    set_target_properties(${name} PROPERTIES LINK_INTERFACE_MULTIPLICITY 3)
endfunction()
