# The drive of race_drive_test captured, then replayed from its input log in
# a second process with the pads off: both print the same hash of every car's
# body, wheel and engine state folded over every frame, and the same vehicle
# sum, so the capture replays bit for bit. The drive's own test is the capture
# (its ctest fixture, run with KL_DRIVE_CAPTURE=WORK/race_drive_replay.jlg),
# which leaves its state line beside the log: the drive is not run a third
# time to capture it again.
set(log ${WORK}/race_drive_replay.jlg)

function(drive out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ARGN} ${DRIVE} RESULT_VARIABLE rc OUTPUT_VARIABLE text
                  ERROR_VARIABLE err TIMEOUT 600)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the drive failed (${rc}):\n${text}${err}")
  endif()
  string(REGEX MATCH "drive state: hash [0-9a-f]+, vehicle sum [0-9a-f]+ over [0-9]+ frames" line "${text}")
  if(line STREQUAL "")
    message(FATAL_ERROR "the drive printed no state line:\n${text}")
  endif()
  set(${out} "${line}" PARENT_SCOPE)
  set(${out}_text "${text}" PARENT_SCOPE)
endfunction()

if(NOT EXISTS ${log} OR NOT EXISTS ${log}.state)
  message(FATAL_ERROR "the capture wrote no input log and state line (${log})")
endif()
file(READ ${log}.state captured)
string(STRIP "${captured}" captured)
drive(replayed KL_DRIVE_REPLAY=${log})
if(NOT replayed_text MATCHES "drive replay: (in step|ran to its end)\n")
  message(FATAL_ERROR "the replay did not stay in step:\n${replayed_text}")
endif()
if(NOT captured STREQUAL replayed)
  message(FATAL_ERROR "the replay drifted:\n captured: ${captured}\n replayed: ${replayed}")
endif()
message(STATUS "${captured}, captured and replayed")
