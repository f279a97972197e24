# SPDX-License-Identifier: MIT
# Every test carries one of these CTest labels, so that a group of them can
# be run alone ('ctest -L quick', which 'make check' runs). What each group
# holds, and which test is in which, is in docs/DEVELOPING.md, whose tables the
# quick test 'docs' holds to this list and to the tests registered.
set(KQ_TEST_LABELS quick process window system slow)

# Gives a test its label, refusing one that is not in the list.
function(kq_label_test cName cLabel)
    if(NOT cLabel IN_LIST KQ_TEST_LABELS)
        message(FATAL_ERROR "test ${cName}: label '${cLabel}' is not one of ${KQ_TEST_LABELS}")
    endif()
    set_tests_properties(${cName} PROPERTIES LABELS ${cLabel})
endfunction()

# Refuses a directory's tests that have no label. A directory that adds
# tests runs it at its end: cmake_language(DEFER CALL kq_check_test_labels).
function(kq_check_test_labels)
    get_property(aTests DIRECTORY PROPERTY TESTS)
    foreach(cTest IN LISTS aTests)
        get_test_property(${cTest} LABELS aLabels)
        if(NOT aLabels)
            message(FATAL_ERROR "test ${cTest} has no label: give it one of ${KQ_TEST_LABELS} "
                                "(the second argument of kq_add_test, or kq_label_test)")
        endif()
    endforeach()
endfunction()
