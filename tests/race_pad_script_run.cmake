# kerbline --skip-fe --pad-script with --capture and --trace-input: the quick
# race takes its loading steps 0 to 10 in order and runs, makes one local
# player on controller port 0, render port 1, settings index 0 with its
# opponent record, and the script's presses reach port 0 while it runs;
# --replay of the capture traces the same actions and ends in step.
set(dir ${WORK}/race_pad_script_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})

include(${CMAKE_CURRENT_LIST_DIR}/kerbline_run.cmake)

function(presses text out)
  string(REGEX MATCHALL "input: frame [0-9]+ port 0 queue FEng [A-Z0-9_]+ 1.000" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

run(rc text --skip-fe --pad-script ${SCRIPT} --capture ${dir}/race.jlg --trace-input --frames 300)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "capture failed (${rc}):\n${text}")
endif()
# Each line in this order, others between them.
set(expected)
foreach(step RANGE 0 10)
  list(APPEND expected "quick game: loading step ${step}\n")
  if(step EQUAL 1)
    list(APPEND expected "quick game: local player 0: controller port 0, render port 1, settings index 0, opponent 1\n")
  endif()
endforeach()
list(APPEND expected "quick game: running\n")
set(rest "${text}")
foreach(line IN LISTS expected)
  string(FIND "${rest}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the quick race did not load in its steps: no \"${line}\" in its place:\n${text}")
  endif()
  string(SUBSTRING "${rest}" ${at} -1 rest)
endforeach()
if(text MATCHES "local player 1:")
  message(FATAL_ERROR "a second local player was made:\n${text}")
endif()
# The presses come after the race runs.
string(FIND "${text}" "quick game: running" running)
string(FIND "${text}" "input: frame 100 port 0" first)
if(first LESS running)
  message(FATAL_ERROR "the presses came before the race ran:\n${text}")
endif()
presses("${text}" captured)
set(want
  "input: frame 100 port 0 queue FEng FRONTENDACTION_ACCEPT 1.000"
  "input: frame 140 port 0 queue FEng FRONTENDACTION_BUTTON1 1.000"
  "input: frame 180 port 0 queue FEng FRONTENDACTION_DOWN 1.000")
if(NOT captured STREQUAL "${want}")
  message(FATAL_ERROR "the script's presses on port 0 were traced as:\n${captured}\nnot:\n${want}")
endif()

run(rc text --replay ${dir}/race.jlg --trace-input)
presses("${text}" replayed)
if(NOT rc EQUAL 0 OR NOT text MATCHES "replay: ran to its end after 300 frames" OR NOT text MATCHES "quick game: running")
  message(FATAL_ERROR "the race replay failed (${rc}):\n${text}")
endif()
if(NOT replayed STREQUAL captured)
  message(FATAL_ERROR "the replay traced:\n${replayed}\nnot:\n${captured}")
endif()
