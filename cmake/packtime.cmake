# SPDX-License-Identifier: MIT
# Read by cpack as it packs (CPACK_PROJECT_CONFIG_FILE): sets
# SOURCE_DATE_EPOCH, the time CPack gives every file and header of the
# package, to the time all the game's packages share (tools/packtime.sh: the
# last commit's, or the changelog's date outside a git checkout), so that two
# packings of one commit give the same bytes. A SOURCE_DATE_EPOCH already set
# is kept.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    return()
endif()
execute_process(COMMAND "${CPACK_KQ_SOURCE_DIR}/tools/packtime.sh"
                OUTPUT_VARIABLE cTime RESULT_VARIABLE nStatus OUTPUT_STRIP_TRAILING_WHITESPACE)
if(nStatus EQUAL 0 AND cTime MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${cTime}")
else()
    message(WARNING "no time for the package's files: neither a commit nor the changelog's date")
endif()
