# kerbline --skip-fe with five AI racers, the first started nose against the
# spur's end wall: the wall holds it, the stuck watch puts it into a forced
# reverse, it backs off the wall, finds its way off the spur onto the loop's
# road within 11 s of that first back-out and completes two laps; a capture of
# the run replays in step to its end (the start marker is a setting, so the
# replay is given it again).
set(dir ${WORK}/spur_wall)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
# Both laps, the spur car's included, end by about frame 9,000.
set(frames 12000)
set(args --no-display --save ${dir} --skip-fe --set SkipFENumAICars=5 --set SkipFEAIStartMarker=SpurWall)
execute_process(COMMAND ${KERBLINE} ${args} --capture ${dir}/race.jlg --frames ${frames}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 1200)
set(text "${out}${err}")
if(NOT rc EQUAL 0 OR text MATCHES "PANIC|refused")
  message(FATAL_ERROR "the run failed (${rc}):\n${text}")
endif()
if(NOT text MATCHES "quick game: AI racer 1 starts on marker \"SpurWall\" at \\(([-0-9.]+), [-0-9.]+, ([-0-9.]+)\\)\n")
  message(FATAL_ERROR "AI racer 1 was not started at the spur's wall:\n${text}")
endif()
# The first racer is the car after the player's.
set(car 00000002)
# Held by the wall, nose on it 3 m ahead of where it was made (a car let
# through would never be found stuck there).
string(REGEX MATCH "AI car ${car}: stuck at \\(-(28|29|30)\\.[0-9], [-0-9.]+, [-0-9.]+\\), backing out, at [0-9.]+ s\n.*"
       rest "${text}")
if(rest STREQUAL "")
  message(FATAL_ERROR "the car at the spur's wall was not held there and backed out:\n${text}")
endif()
# Back on the road within 11 s of its first back-out: the stretch past the
# road's edge it started in (the spur is no road of the race) ends by then.
string(REGEX MATCH "AI car ${car}: stuck at [^\n]*, backing out, at ([0-9]+)\\.([0-9]) s" _ "${text}")
math(EXPR backed_out_cs "(${CMAKE_MATCH_1}${CMAKE_MATCH_2}) * 10")
if(NOT text MATCHES "AI racer, car ${car}: past the road's edge from ([0-9]+)\\.([0-9]) s for ([0-9]+)\\.([0-9][0-9]) s")
  message(FATAL_ERROR "the car at the spur's wall told no stretch past the road's edge:\n${text}")
endif()
math(EXPR on_road_cs "(${CMAKE_MATCH_1}${CMAKE_MATCH_2}) * 10 + ${CMAKE_MATCH_3}${CMAKE_MATCH_4}")
math(EXPR rejoined_cs "${on_road_cs} - ${backed_out_cs}")
if(rejoined_cs GREATER 1100)
  message(FATAL_ERROR "the car at the spur's wall came back onto the road ${rejoined_cs} cs after it first backed out, "
                      "not within 11 s:\n${text}")
endif()
message(STATUS "the car at the spur's wall was back on the road ${rejoined_cs} cs after it first backed out")
# Off the spur and racing: it passes the grid's line, then completes two laps.
foreach(line "development race: car ${car} left the grid, place [1-6], at [0-9.]+ s\n"
             "development race: car ${car} completed lap 1, place [1-6], at [0-9.]+ s\n"
             "development race: car ${car} completed lap 2, place [1-6], at [0-9.]+ s\n")
  string(REGEX MATCH "${line}.*" tail "${rest}")
  if(tail STREQUAL "")
    message(FATAL_ERROR "no \"${line}\" after the car backed out:\n${text}")
  endif()
  set(rest "${tail}")
endforeach()
string(REGEX MATCH "frames: [0-9]+; (wall|virtual)-clock time: [^\n]*" captured "${text}")

execute_process(COMMAND ${KERBLINE} ${args} --replay ${dir}/race.jlg
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 1200)
set(text "${out}${err}")
string(REGEX MATCH "frames: [0-9]+; (wall|virtual)-clock time: [^\n]*" replayed "${text}")
if(NOT rc EQUAL 0 OR NOT text MATCHES "replay: ran to its end after ${frames} frames" OR text MATCHES "checksum differs"
   OR NOT replayed STREQUAL captured)
  message(FATAL_ERROR "the replay drifted (${rc}):\n captured: ${captured}\n${text}")
endif()
