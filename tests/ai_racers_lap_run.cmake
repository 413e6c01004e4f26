# kerbline --skip-fe with five AI racers on the test disc whose development
# start parks the player's car off the circuit on the dead-end spur: the AI
# racers line up behind the start line, every one leaves the grid for the
# first checkpoint and comes round to enter the start-line volume at least
# twice (its two laps), keeps its body on the road from the go, and a
# capture of the run replays bit-exactly with the same crossings.
set(dir ${WORK}/ai_racers_lap_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})

include(${CMAKE_CURRENT_LIST_DIR}/road_keeping.cmake)

if(NOT EXISTS ${SPUR_DISC}/SAMPLE.TXT)
  message(FATAL_ERROR "the test disc with the start on the spur is not built: ${SPUR_DISC}")
endif()
# Two laps take minutes of simulated time.
function(run_long out_rc out_text)
  execute_process(COMMAND ${KERBLINE} --no-display --disc ${SPUR_DISC} --save ${dir} ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 560)
  set(${out_rc} ${rc} PARENT_SCOPE)
  set(${out_text} "${out}${err}" PARENT_SCOPE)
endfunction()

# Every racer's two laps end by about frame 9,000.
set(frames 12000)
run_long(rc text --skip-fe --set SkipFENumAICars=5 --capture ${dir}/race.jlg --frames ${frames})
if(NOT rc EQUAL 0 OR text MATCHES "PANIC|refused")
  message(FATAL_ERROR "the run failed (${rc}):\n${text}")
endif()
if(NOT text MATCHES "race set-up: start line ([0-9a-f]+) at [^\n]*\n")
  message(FATAL_ERROR "no start-line volume:\n${text}")
endif()
set(line ${CMAKE_MATCH_1})
if(NOT text MATCHES "the player's car is off the grid; the AI racers line up")
  message(FATAL_ERROR "the player's car was not off the grid:\n${text}")
endif()
# Cars 2 to 6 are the AI racers, in the order they were built.
foreach(car 00000002 00000003 00000004 00000005 00000006)
  if(NOT text MATCHES "development race: car ${car} left the grid")
    message(FATAL_ERROR "AI racer ${car} never left the grid for the first checkpoint:\n${text}")
  endif()
  string(REGEX MATCHALL "trigger ${line}: car ${car} entered" starts "${text}")
  list(LENGTH starts n)
  if(n LESS 2)
    message(FATAL_ERROR "AI racer ${car} entered the start line ${n} times, not twice:\n${text}")
  endif()
endforeach()
if(text MATCHES "trigger ${line}: car 00000001 entered")
  message(FATAL_ERROR "the parked player's car reached the start line:\n${text}")
endif()
# From the go every racer keeps its body on the road: its navigator's
# off-road distance is never above its half width + 0.4 m (the band's inset),
# on the grid too, where the pack moves cars aside (ai/README.md); any car
# past the edge is back within 5 s.
check_road_keeping("${text}" 5 40 5)

check_development_race_replay("${text}" ${frames})
