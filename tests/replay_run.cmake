# kerbline --capture then --replay: the replay reproduces the captured run's
# frames, wall-clock time, loop counter and seed, from the capture and from its
# saved copy; a foreign or truncated log is refused with a message (status 1).
set(dir ${WORK}/replay_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})

include(${CMAKE_CURRENT_LIST_DIR}/kerbline_run.cmake)

function(summary text out)
  string(REGEX MATCH "frames: [0-9]+; (wall|virtual)-clock time: [^\n]*" line "${text}")
  if(NOT line)
    message(FATAL_ERROR "no summary line in:\n${text}")
  endif()
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

# Paced by the wall clock, so the steps differ from run to run: only the log can repeat them.
run(rc text --wall-clock --capture ${dir}/run.jlg --frames 100)
if(NOT rc EQUAL 0 OR NOT text MATCHES "capture: ${dir}/run.jlg \\([0-9]+ bytes\\), saved as ${dir}/ReplayJoylog.jlg")
  message(FATAL_ERROR "capture failed (${rc}):\n${text}")
endif()
summary("${text}" captured)
if(NOT captured MATCHES "^frames: 100;")
  message(FATAL_ERROR "capture ran ${captured}")
endif()

foreach(log run.jlg ReplayJoylog.jlg)
  run(rc text --replay ${dir}/${log})
  summary("${text}" replayed)
  if(NOT rc EQUAL 0 OR NOT text MATCHES "replay: ran to its end after 100 frames")
    message(FATAL_ERROR "replay of ${log} failed (${rc}):\n${text}")
  endif()
  if(NOT replayed STREQUAL captured)
    message(FATAL_ERROR "replay of ${log} differs:\n captured: ${captured}\n replayed: ${replayed}")
  endif()
endforeach()

# A race that is still loaded when the capture ends: the exit unloads it, and
# the replay still ends with the captured frames, in step.
run(rc text --skip-fe --capture ${dir}/race.jlg --frames 600)
summary("${text}" captured)
if(NOT rc EQUAL 0 OR NOT text MATCHES "game flow: FinishedGameLoading")
  message(FATAL_ERROR "race capture failed (${rc}):\n${text}")
endif()
run(rc text --replay ${dir}/race.jlg)
summary("${text}" replayed)
if(NOT rc EQUAL 0 OR NOT text MATCHES "replay: ran to its end after 600 frames" OR NOT replayed STREQUAL captured)
  message(FATAL_ERROR "race replay failed (${rc}):\n captured: ${captured}\n${text}")
endif()

file(WRITE ${dir}/foreign.jlg "PK: this is no input log")
run(rc text --replay ${dir}/foreign.jlg)
if(NOT rc EQUAL 1 OR NOT text MATCHES "foreign.jlg @0x[0-9a-f]+: no checksum at its end \\(not a complete input log\\)")
  message(FATAL_ERROR "a foreign log was not refused (${rc}):\n${text}")
endif()

# Cut short, or one byte of the build string changed: refused before anything in it is read.
file(SIZE ${dir}/run.jlg size)
math(EXPR keep "${size} - 2")
execute_process(COMMAND head -c ${keep} ${dir}/run.jlg OUTPUT_FILE ${dir}/cut.jlg RESULT_VARIABLE rc)
run(rc text --replay ${dir}/cut.jlg)
if(NOT rc EQUAL 1 OR NOT text MATCHES "cut.jlg @0x[0-9a-f]+: no checksum at its end" OR text MATCHES "PANIC")
  message(FATAL_ERROR "a truncated log was not refused (${rc}):\n${text}")
endif()
file(READ ${dir}/run.jlg hex HEX)
string(SUBSTRING "${hex}" 0 8 head)
string(SUBSTRING "${hex}" 10 -1 tail)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${head}58${tail}")
execute_process(COMMAND printf "${escaped}" OUTPUT_FILE ${dir}/flipped.jlg RESULT_VARIABLE rc)
run(rc text --replay ${dir}/flipped.jlg)
if(NOT rc EQUAL 1 OR NOT text MATCHES "flipped.jlg: checksum differs" OR text MATCHES "PANIC|Build Version")
  message(FATAL_ERROR "a changed build string was not refused (${rc}):\n${text}")
endif()

# A missing log is refused before the game starts.
run(rc text --replay ${dir}/none.jlg)
if(NOT rc EQUAL 1 OR NOT text MATCHES "cannot open ${dir}/none.jlg")
  message(FATAL_ERROR "a missing log was not refused (${rc}):\n${text}")
endif()
