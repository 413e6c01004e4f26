# kerbline --skip-fe with the AI at the wheel of the player's car: alone, it
# drives the race line round the sample circuit for both laps, entering the
# start-line volume at the start and at the end of each lap, its body kept on
# the road; with five AI racers (six cars, the most a race holds) every car
# leaves the grid for a checkpoint and a capture of the run replays in step.
set(dir ${WORK}/player_ai_laps_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})

include(${CMAKE_CURRENT_LIST_DIR}/kerbline_run.cmake)

# The start follows the car files' loading by a few frames, and a cone knocked
# at the start costs a second: 15,000 frames leave room for that lap.
run(rc text --skip-fe --set AIControlPlayerCar=1 --frames 15000)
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
if(NOT text MATCHES "AI-driven player car: [0-9.]+ s driven, most off the road (-?[0-9.]+) m with a half width of ([0-9.]+) m")
  message(FATAL_ERROR "no road-keeping report:\n${text}")
endif()
set(off ${CMAKE_MATCH_1})
set(half ${CMAKE_MATCH_2})
string(REGEX REPLACE "^(-?[0-9]+)\\.([0-9][0-9])$" "\\1\\20" off_mm "${off}")
string(REGEX REPLACE "^([0-9]+)\\.([0-9][0-9])$" "\\1\\20" half_mm "${half}")
math(EXPR limit_mm "${half_mm} + 400")
if(off_mm GREATER limit_mm)
  message(FATAL_ERROR "the car left the road: ${off} m off with a half width of ${half} m")
endif()
message(STATUS "two laps under AI control, at most ${off} m off the road (half width ${half} m)")

# The development race binds no racer records, so its cars hold their lanes
# and the pack sorts itself out by contact; a car that turns back over the
# start line needs about 3,300 frames to reach its first checkpoint.
set(args --skip-fe --set AIControlPlayerCar=1 --set SkipFENumAICars=5)
run(rc text ${args} --capture ${dir}/race.jlg --frames 4000)
if(NOT rc EQUAL 0 OR text MATCHES "PANIC|refused")
  message(FATAL_ERROR "capture failed (${rc}):\n${text}")
endif()
foreach(car 00000001 00000002 00000003 00000004 00000005 00000006)
  string(REGEX MATCHALL "trigger ([0-9a-f]+): car ${car} entered" entered "${text}")
  set(other FALSE)
  foreach(e ${entered})
    if(NOT e MATCHES "trigger ${line}:")
      set(other TRUE)
    endif()
  endforeach()
  if(NOT other)
    message(FATAL_ERROR "car ${car} never left the grid for a checkpoint:\n${text}")
  endif()
endforeach()
string(REGEX MATCH "frames: [0-9]+; wall-clock time: [^\n]*" captured "${text}")
run(rc text --replay ${dir}/race.jlg)
string(REGEX MATCH "frames: [0-9]+; wall-clock time: [^\n]*" replayed "${text}")
if(NOT rc EQUAL 0 OR NOT text MATCHES "replay: ran to its end after 4000 frames" OR NOT replayed STREQUAL captured)
  message(FATAL_ERROR "the replay drifted (${rc}):\n captured: ${captured}\n${text}")
endif()
