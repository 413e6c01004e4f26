# kerbline --pad-script with --capture and --trace-input: the script's presses
# and releases reach the front end's queue on port 0 as FRONTENDACTION_* at the
# scripted frames, and the engine reads them as its pad bits (accept 0x0010,
# back 0x0020, down 0x0002) on those frames; --replay prints the same actions
# and masks from the log, reading no pad. A malformed script is refused naming
# its file and line.
set(dir ${WORK}/pad_script_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})

include(${CMAKE_CURRENT_LIST_DIR}/kerbline_run.cmake)

function(actions text out)
  string(REGEX MATCHALL "input: frame [0-9]+ port [0-9] queue [^\n]*" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()
function(masks text out)
  string(REGEX MATCHALL "fe pads: frame [0-9]+ pad [0-9] mask 0x[0-9a-f]+" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

run(rc text --pad-script ${SCRIPT} --capture ${dir}/pad.jlg --trace-input --frames 100)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "capture failed (${rc}):\n${text}")
endif()
actions("${text}" captured)
# The garage scene behind the main menu has a queue of its own once its package
# is up (frame 17: the front end's bundle, read first, now carries the garage
# flow's screens, paint, vinyls and sculpting among them), and hears each
# press as the front end's does.
set(expected
  "input: frame 0 port 0 queue FEng ACTION_PLUGGED 0.000"
  "input: frame 17 port 0 queue FeGarageMain ACTION_PLUGGED 0.000"
  "input: frame 20 port 0 queue FEng FRONTENDACTION_ACCEPT 1.000"
  "input: frame 20 port 0 queue FeGarageMain FRONTENDACTION_ACCEPT 1.000"
  "input: frame 22 port 0 queue FEng FRONTENDACTION_ACCEPT 0.000"
  "input: frame 22 port 0 queue FeGarageMain FRONTENDACTION_ACCEPT 0.000"
  "input: frame 40 port 0 queue FEng FRONTENDACTION_CANCEL 1.000"
  "input: frame 40 port 0 queue FeGarageMain FRONTENDACTION_CANCEL 1.000"
  "input: frame 41 port 0 queue FEng FRONTENDACTION_CANCEL 0.000"
  "input: frame 41 port 0 queue FeGarageMain FRONTENDACTION_CANCEL 0.000"
  "input: frame 60 port 0 queue FEng FRONTENDACTION_DOWN 1.000"
  "input: frame 60 port 0 queue FeGarageMain FRONTENDACTION_DOWN 1.000"
  "input: frame 61 port 0 queue FEng FRONTENDACTION_DOWN 0.000"
  "input: frame 61 port 0 queue FeGarageMain FRONTENDACTION_DOWN 0.000")
if(NOT captured STREQUAL "${expected}")
  message(FATAL_ERROR "the script's presses were traced as:\n${captured}\nnot:\n${expected}")
endif()
masks("${text}" captured_masks)
set(expected_masks
  "fe pads: frame 20 pad 0 mask 0x0010"
  "fe pads: frame 22 pad 0 mask 0x0000"
  "fe pads: frame 40 pad 0 mask 0x0020"
  "fe pads: frame 41 pad 0 mask 0x0000"
  "fe pads: frame 60 pad 0 mask 0x0002"
  "fe pads: frame 61 pad 0 mask 0x0000")
if(NOT captured_masks STREQUAL "${expected_masks}")
  message(FATAL_ERROR "the engine read the pads as:\n${captured_masks}\nnot:\n${expected_masks}")
endif()

run(rc text --replay ${dir}/pad.jlg --trace-input)
actions("${text}" replayed)
if(NOT rc EQUAL 0 OR NOT text MATCHES "replay: ran to its end after 100 frames")
  message(FATAL_ERROR "replay failed (${rc}):\n${text}")
endif()
if(NOT replayed STREQUAL captured)
  message(FATAL_ERROR "the replay traced:\n${replayed}\nnot:\n${captured}")
endif()
masks("${text}" replayed_masks)
if(NOT replayed_masks STREQUAL captured_masks)
  message(FATAL_ERROR "the replay's engine read the pads as:\n${replayed_masks}\nnot:\n${captured_masks}")
endif()

file(WRITE ${dir}/bad.pad "0 0 buttons=A\n5 0 buttons=A+X\n")
run(rc text --pad-script ${dir}/bad.pad --frames 10)
if(NOT rc EQUAL 2 OR NOT text MATCHES "bad.pad:2: bad button list: buttons=A\\+X")
  message(FATAL_ERROR "a malformed script was not refused (${rc}):\n${text}")
endif()
