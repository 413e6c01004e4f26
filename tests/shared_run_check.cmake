# A shared run (tests/shared_run.cmake) checked as ctest checks a test's
# output: with PASS the output must match it (the exit status then does not
# count), without it the run must have ended with status 0; with FAIL it must
# not match that.
# -DDIR=the run's folder [-DPASS=regex] [-DFAIL=regex]
if(NOT EXISTS ${DIR}/status)
  message(FATAL_ERROR "${DIR}: the shared run is missing (its fixture makes it)")
endif()
file(READ ${DIR}/run.log text)
file(READ ${DIR}/status rc)
if(DEFINED FAIL AND text MATCHES "${FAIL}")
  message(FATAL_ERROR "the run's output matches \"${FAIL}\" (\"${CMAKE_MATCH_0}\"):\n${text}")
endif()
if(DEFINED PASS)
  if(NOT text MATCHES "${PASS}")
    message(FATAL_ERROR "the run's output does not match \"${PASS}\" (status ${rc}):\n${text}")
  endif()
elseif(NOT rc EQUAL 0)
  message(FATAL_ERROR "the run ended with ${rc}:\n${text}")
endif()
