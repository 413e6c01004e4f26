# kerbline --skip-fe with five AI racers (six cars, the most a race holds):
# every racer thinks in slot 3, and a capture of the run replays in step to
# its end, the frame checksum's vehicle sum covering each car's driving input,
# the names of its goal and action and its predicted-collision records.
set(dir ${WORK}/ai_racers_replay)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})

include(${CMAKE_CURRENT_LIST_DIR}/kerbline_run.cmake)

set(args --skip-fe --set SkipFENumAICars=5)
run(rc text ${args} --wall-clock --capture ${dir}/race.jlg --frames 400)
if(NOT rc EQUAL 0 OR text MATCHES "PANIC|refused")
  message(FATAL_ERROR "capture failed (${rc}):\n${text}")
endif()
if(NOT text MATCHES "quick game: 5 of 5 AI racers built")
  message(FATAL_ERROR "the AI racers were not built:\n${text}")
endif()
foreach(i 1 2 3 4 5)
  if(NOT text MATCHES "quick game: AI racer ${i}: think task in slot 3\n")
    message(FATAL_ERROR "AI racer ${i} does not think in slot 3:\n${text}")
  endif()
endforeach()
string(REGEX MATCH "frames: [0-9]+; (wall|virtual)-clock time: [^\n]*" captured "${text}")

run(rc text --replay ${dir}/race.jlg)
string(REGEX MATCH "frames: [0-9]+; (wall|virtual)-clock time: [^\n]*" replayed "${text}")
if(NOT rc EQUAL 0 OR NOT text MATCHES "replay: ran to its end after 400 frames" OR NOT replayed STREQUAL captured)
  message(FATAL_ERROR "the replay drifted (${rc}):\n captured: ${captured}\n${text}")
endif()

# Every car is an avoidable body: on the grid the neighbour lists agree with
# the pairwise footprint overlaps of the cars' live positions. (A wall-clock
# run this short may end before the first refresh, so the check runs on
# simulated time.)
run(rc text ${args} --frames 120)
if(NOT rc EQUAL 0 OR NOT text MATCHES "avoidables: 6 bodies on the grid; neighbour lists equal the pairwise overlaps\n")
  message(FATAL_ERROR "the neighbour lists on the grid are wrong (${rc}):\n${text}")
endif()
