# kerbline --disc /nonexistent must print one line naming the path and exit 2.
execute_process(COMMAND ${KERBLINE} --disc /nonexistent
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "exit status ${rc}, expected 2")
endif()
string(REGEX MATCHALL "\n" lines "${err}")
list(LENGTH lines nlines)
if(NOT nlines EQUAL 1 OR NOT err MATCHES "/nonexistent")
  message(FATAL_ERROR "expected one line naming /nonexistent, got: ${err}")
endif()
