# SPDX-License-Identifier: MIT
# Read by cpack as it packs (CPACK_PROJECT_CONFIG_FILE): sets
# SOURCE_DATE_EPOCH, the time CPack gives every file and header of the
# package, to the time of the last commit of the source tree, so that two
# packings of one commit give the same bytes. Outside a git checkout it is the
# date of the package's latest changelog entry. A SOURCE_DATE_EPOCH already
# set is kept.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    return()
endif()

execute_process(COMMAND git -C "${CPACK_KQ_SOURCE_DIR}" log -1 --format=%ct
                OUTPUT_VARIABLE cTime RESULT_VARIABLE nStatus
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT nStatus EQUAL 0 OR NOT cTime MATCHES "^[0-9]+$")
    file(STRINGS "${CPACK_KQ_SOURCE_DIR}/data/debian/changelog" aSignOffs REGEX "^ -- ")
    list(GET aSignOffs 0 cSignOff)
    string(REGEX REPLACE "^ -- .*>  " "" cDate "${cSignOff}")
    execute_process(COMMAND date -d "${cDate}" +%s
                    OUTPUT_VARIABLE cTime RESULT_VARIABLE nStatus
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(nStatus EQUAL 0 AND cTime MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${cTime}")
else()
    message(WARNING "no time for the package's files: neither a commit nor the changelog's date")
endif()
