# Read by ctest: each test suite of a GoogleTest program becomes one ctest entry, the suite's
# cases run in one process. A process per case spent most of the run starting programs that
# load every library of the engine under the sanitizers; only a few long suites of slow,
# independent cases are split per case (testCosts.cmake).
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
    # their cases indented below them. A suite of ENV_TEST_SPLIT_SUITES is one entry per case
    # instead, "Suite.Case", so that its long cases run side by side.
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" listingLines "${listing}")
    set(suite "")
    set(split -1)
    set(cases "")
    foreach(line IN LISTS listingLines ITEMS "")
        if(line MATCHES "^  ([A-Za-z0-9_/]+)")
            if(split GREATER_EQUAL 0)
                list(APPEND cases "${CMAKE_MATCH_1}")
            endif()
        else()
            if(NOT suite STREQUAL "")
                add_suite_entries("${suite}" "${cases}")
            endif()
            set(suite "")
            set(split -1)
            set(cases "")
            if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
                set(suite "${CMAKE_MATCH_1}")
                list(FIND ENV_TEST_SPLIT_SUITES "${suite}" split)
            endif()
        endif()
    endforeach()
endfunction()

# add_suite_entries(<suite> <cases>): the suite's entry, or with cases one entry per case.
function(add_suite_entries suite cases)
    if(cases STREQUAL "")
        add_suite_entry("${suite}" "${suite}.*")
    else()
        list(LENGTH cases caseCount)
        foreach(case IN LISTS cases)
            add_suite_entry("${suite}.${case}" "${suite}.${case}" "${suite}" ${caseCount})
        endforeach()
    endif()
endfunction()

# add_suite_entry(<entry> <filter> [<suite> <cases>]): one ctest entry running the cases the
# filter selects, with its cost (a share of the suite's when it is one of its cases).
function(add_suite_entry entry filter)
    add_test("${entry}" "${ARG_EMULATOR}" "${ARG_PROGRAM}" "--gtest_filter=${filter}")
    # The runner ends a run of only skipped cases with status 77.
    set_tests_properties("${entry}" PROPERTIES WORKING_DIRECTORY "${ARG_DIRECTORY}"
        SKIP_RETURN_CODE 77 ${ARG_PROPERTIES})
    set_test_cost("${entry}" ${ARGN})
endfunction()
