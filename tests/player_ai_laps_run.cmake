# kerbline --skip-fe with the AI at the wheel of the player's car alone: it
# drives the race line round the sample circuit for both laps, entering the
# start-line volume at the start and at the end of each lap, its body kept on
# the road. (The full field's run: development_race_field_run.cmake.)
set(dir ${WORK}/player_ai_laps_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})

include(${CMAKE_CURRENT_LIST_DIR}/kerbline_run.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/road_keeping.cmake)

# Two laps end by about frame 8,000; 10,000 frames take about 40 s under the
# sanitizers on an idle host.
set(RUN_TIMEOUT 280)
run(rc text --skip-fe --set AIControlPlayerCar=1 --frames 10000)
if(NOT rc EQUAL 0 OR text MATCHES "PANIC|refused")
  message(FATAL_ERROR "the run failed (${rc}):\n${text}")
endif()
if(NOT text MATCHES "race set-up: start line ([0-9a-f]+) at [^\n]*\n")
  message(FATAL_ERROR "no start-line volume:\n${text}")
endif()
set(line ${CMAKE_MATCH_1})
string(REGEX MATCHALL "trigger ${line}: car 00000001 entered" starts "${text}")
list(LENGTH starts n)
if(n LESS 3)
  message(FATAL_ERROR "the AI-driven player car entered the start line ${n} times, not 3:\n${text}")
endif()
check_road_keeping("${text}" 1 40)
