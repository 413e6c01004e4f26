# kerbline --skip-fe with the AI driving the player's car: each time the car
# enters the start-line trigger the world script's handler of MTriggerEnter
# prints a numbered line (it checks the trigger is its activity's StartLine
# and the car a local player's), its MTriggerInside handler counts the
# reports while the car stays, and its MTriggerExit handler prints that count
# when the car leaves. Run twice, the lines are the same.
set(dir ${WORK}/start_line_script_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})

include(${CMAKE_CURRENT_LIST_DIR}/kerbline_run.cmake)

function(start_line_lines out_lines)
  run(rc text --skip-fe --set AIControlPlayerCar=1 --frames 4000)
  if(NOT rc EQUAL 0 OR text MATCHES "PANIC|gameplay: handler")
    message(FATAL_ERROR "the run failed (${rc}):\n${text}")
  endif()
  if(NOT text MATCHES "race set-up: start line ([0-9a-f]+) at")
    message(FATAL_ERROR "no start-line volume:\n${text}")
  endif()
  set(line ${CMAKE_MATCH_1})
  string(REGEX MATCHALL "trigger ${line}: car [0-9a-f]+ entered" entered "${text}")
  string(REGEX MATCHALL "world script: the player's car entered the start line \\([0-9]+\\)" told "${text}")
  list(LENGTH entered entries)
  list(LENGTH told tellings)
  if(entries LESS 1 OR NOT tellings EQUAL entries)
    message(FATAL_ERROR "${entries} entries of the start line, ${tellings} told by the world script:\n${text}")
  endif()
  set(expected "")
  foreach(k RANGE 1 ${entries})
    list(APPEND expected "world script: the player's car entered the start line (${k})")
  endforeach()
  if(NOT told STREQUAL expected)
    message(FATAL_ERROR "the world script's entries are not numbered in turn:\n${told}")
  endif()
  if(NOT text MATCHES "start line \\(1\\)\n(.*\n)?script: world script: the player's car left the start line after ([1-9][0-9]*) inside reports\n")
    message(FATAL_ERROR "the world script did not hear the car inside and leaving:\n${text}")
  endif()
  string(REGEX MATCHALL "script: world script: [^\n]*" lines "${text}")
  set(${out_lines} "${lines}" PARENT_SCOPE)
endfunction()

start_line_lines(first)
start_line_lines(second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "two runs differ:\n${first}\n---\n${second}")
endif()
