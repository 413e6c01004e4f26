# The drive of race_drive_test twice, in two processes: both print the same
# hash of every car's body, wheel and engine state folded over every frame,
# and the same vehicle sum, so the drive repeats bit for bit.
function(drive out)
  execute_process(COMMAND ${DRIVE} RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE err TIMEOUT 600)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the drive failed (${rc}):\n${text}${err}")
  endif()
  string(REGEX MATCH "drive state: hash [0-9a-f]+, vehicle sum [0-9a-f]+ over [0-9]+ frames" line "${text}")
  if(line STREQUAL "")
    message(FATAL_ERROR "the drive printed no state line:\n${text}")
  endif()
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

drive(first)
drive(second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "the drive did not repeat:\n${first}\n${second}")
endif()
message(STATUS "${first}, twice")
