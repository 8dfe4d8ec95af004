# Read by ctest: each test suite of a GoogleTest program becomes one ctest entry, the suite's
# cases run in one process. A process per case spent most of the run starting programs that
# load every library of the engine under the sanitizers.
include(${CMAKE_CURRENT_LIST_DIR}/testCosts.cmake)

function(add_suite_tests)
    cmake_parse_arguments(ARG "" "PROGRAM;EMULATOR;DIRECTORY" "PROPERTIES" ${ARGN})
    get_filename_component(name "${ARG_PROGRAM}" NAME)
    if(NOT EXISTS "${ARG_PROGRAM}")
        add_test("${name}_NOT_BUILT" "${ARG_PROGRAM}")
        return()
    endif()
    execute_process(COMMAND "${ARG_EMULATOR}" "${ARG_PROGRAM}" --gtest_list_tests
        WORKING_DIRECTORY "${ARG_DIRECTORY}" OUTPUT_VARIABLE listing ERROR_VARIABLE errors
        RESULT_VARIABLE result TIMEOUT 120)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${name} could not list its tests (${result}):\n${listing}${errors}")
    endif()
    # Suite lines stand at the line's start ("Suite." or "Prefix/Suite.  # TypeParam = ..."),
    # their cases indented below them.
    string(REGEX MATCHALL "(^|\n)[A-Za-z0-9_/]+\\.(  #[^\n]*)?(\n|$)" suiteLines "${listing}")
    foreach(line IN LISTS suiteLines)
        string(REGEX REPLACE "^\n?([A-Za-z0-9_/]+)\\..*$" "\\1" suite "${line}")
        add_test("${suite}" "${ARG_EMULATOR}" "${ARG_PROGRAM}" "--gtest_filter=${suite}.*")
        # The runner ends a run of only skipped cases with status 77.
        set_tests_properties("${suite}" PROPERTIES WORKING_DIRECTORY "${ARG_DIRECTORY}"
            SKIP_RETURN_CODE 77 ${ARG_PROPERTIES})
        set_test_cost("${suite}")
    endforeach()
endfunction()
