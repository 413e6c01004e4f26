# kerbline --set SET must be refused with exit status 2 and one line naming it.
execute_process(COMMAND ${KERBLINE} --set ${SET} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
string(REGEX MATCHALL "\n" lines "${out}${err}")
list(LENGTH lines n)
string(FIND "${err}" "${SET}" named)
if(NOT rc EQUAL 2 OR NOT n EQUAL 1 OR named EQUAL -1)
  message(FATAL_ERROR "expected exit status 2 and one line naming ${SET}, got ${rc}:\n${out}${err}")
endif()
message("${err}")
