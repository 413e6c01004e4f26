# kerbline --pad-script with --capture and --trace-input: the script's presses
# reach the front end's queue on port 0 as FRONTENDACTION_* at the scripted
# frames; --replay prints the same actions from the log, reading no pad. A
# malformed script is refused naming its file and line.
set(dir ${WORK}/pad_script_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})

include(${CMAKE_CURRENT_LIST_DIR}/kerbline_run.cmake)

function(actions text out)
  string(REGEX MATCHALL "input: frame [0-9]+ port [0-9] queue [^\n]*" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

run(rc text --pad-script ${SCRIPT} --capture ${dir}/pad.jlg --trace-input --frames 100)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "capture failed (${rc}):\n${text}")
endif()
actions("${text}" captured)
set(expected
  "input: frame 0 port 0 queue fe ACTION_PLUGGED 0.000"
  "input: frame 20 port 0 queue fe FRONTENDACTION_ACCEPT 1.000"
  "input: frame 40 port 0 queue fe FRONTENDACTION_CANCEL 1.000"
  "input: frame 60 port 0 queue fe FRONTENDACTION_DOWN 1.000")
if(NOT captured STREQUAL "${expected}")
  message(FATAL_ERROR "the script's presses were traced as:\n${captured}\nnot:\n${expected}")
endif()

run(rc text --replay ${dir}/pad.jlg --trace-input)
actions("${text}" replayed)
if(NOT rc EQUAL 0 OR NOT text MATCHES "replay: ran to its end after 100 frames")
  message(FATAL_ERROR "replay failed (${rc}):\n${text}")
endif()
if(NOT replayed STREQUAL captured)
  message(FATAL_ERROR "the replay traced:\n${replayed}\nnot:\n${captured}")
endif()

file(WRITE ${dir}/bad.pad "0 0 buttons=A\n5 0 buttons=A+X\n")
run(rc text --pad-script ${dir}/bad.pad --frames 10)
if(NOT rc EQUAL 2 OR NOT text MATCHES "bad.pad:2: bad button list: buttons=A\\+X")
  message(FATAL_ERROR "a malformed script was not refused (${rc}):\n${text}")
endif()
