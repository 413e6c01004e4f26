# kerbline --skip-fe with five AI racers and the AI at the wheel of the
# player's car (six cars, the most a race holds), over the race's two laps:
# every car leaves the grid and completes both laps, the order over the line
# changes at least once (somebody overtook), no car's body goes past the
# road's edge, and a capture of the whole run replays bit-exactly, telling the
# same crossings.
# -DKERBLINE=exe -DRUN=dir: the captured run is the shared run in RUN
# (kl_shared_run development_race_field, which other tests read too); the
# replay runs here, on the run's save directory as the capture left it.
include(${CMAKE_CURRENT_LIST_DIR}/road_keeping.cmake)

set(dir ${RUN})
if(NOT EXISTS ${dir}/status)
  message(FATAL_ERROR "${dir}: the shared run is missing (its fixture makes it)")
endif()
# Two laps of the field take minutes of simulated time: every car's end by
# about frame 9,000, and the shared run (12,000 frames) stops soon after.
function(run_long out_rc out_text)
  execute_process(COMMAND ${KERBLINE} --no-display --save ${dir}/save ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 560)
  set(${out_rc} ${rc} PARENT_SCOPE)
  set(${out_text} "${out}${err}" PARENT_SCOPE)
endfunction()

file(READ ${dir}/run.log text)
file(READ ${dir}/status rc)
set(cars 00000001 00000002 00000003 00000004 00000005 00000006)
if(NOT rc EQUAL 0 OR text MATCHES "PANIC|refused")
  message(FATAL_ERROR "the run failed (${rc}):\n${text}")
endif()
if(NOT text MATCHES "development race: 6 racers, [0-9]+ checkpoints and the line, 2 laps")
  message(FATAL_ERROR "the development race did not bind the six cars:\n${text}")
endif()
# No script asks for a results screen: the run's end shows the standings
# the race status holds, every racer once, through the racer ids.
string(REGEX MATCHALL "results: [1-6]\\. [^\n]*\n" rows "${text}")
list(LENGTH rows n)
if(NOT text MATCHES "results: no results screen was asked for" OR NOT n EQUAL 6
   OR NOT text MATCHES "results: [1-6]\\. player 1, ")
  message(FATAL_ERROR "the run's end does not show the six racers' standings:\n${rows}")
endif()
# The order over the line on leaving the grid (lap 0) and at the end of each lap.
set(changes 0)
set(previous "")
foreach(lap 0 1 2)
  if(lap EQUAL 0)
    string(REGEX MATCHALL "car [0-9a-f]+ left the grid" crossings "${text}")
  else()
    string(REGEX MATCHALL "car [0-9a-f]+ completed lap ${lap}," crossings "${text}")
  endif()
  set(order "")
  foreach(c ${crossings})
    string(REGEX MATCH "car ([0-9a-f]+)" _ "${c}")
    list(APPEND order ${CMAKE_MATCH_1})
  endforeach()
  foreach(car ${cars})
    list(FIND order ${car} found)
    if(found LESS 0)
      message(FATAL_ERROR "car ${car} is missing from the line's crossings of lap ${lap}:\n${text}")
    endif()
  endforeach()
  message(STATUS "lap ${lap}: ${order}")
  if(lap GREATER 0 AND NOT order STREQUAL previous)
    math(EXPR changes "${changes} + 1")
  endif()
  set(previous "${order}")
endforeach()
if(changes EQUAL 0)
  message(FATAL_ERROR "the order over the line never changed:\n${text}")
endif()
# Every body on the road from the grid to its second lap: its navigator never
# finds it further off than its half width + 0.4 m (the band's inset), unless
# a contact up to 5 s before pushed it there. Should a car still go past the
# edge, each stretch is printed with how long after a contact it began.
check_road_keeping("${text}" 6 40 5 5)
string(REGEX MATCHALL "(AI racer, car [0-9a-f]+|AI-driven player car): past the road's edge from [^\n]*" stretches "${text}")
foreach(s ${stretches})
  message(STATUS "${s}")
endforeach()

check_development_race_replay("${text}" 12000)
