# kerbline --skip-fe on the grip race: its script plays the race's intro
# cinematic before the countdown. The cinematic activity goes through its
# states from preloading to done, the scene drives the players' car and an AI
# racer's and hands both back on their grid places facing the way they stood,
# view 1 shows the scene's camera-track take with its letter box and fade,
# then the countdown and the race follow; a capture of the run replays in step.
set(dir ${WORK}/race_intro_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})

include(${CMAKE_CURRENT_LIST_DIR}/kerbline_run.cmake)

set(args --skip-fe --set SkipFERaceID=1_1_1 --set SkipFENumAICars=1)
run(rc text ${args} --capture ${dir}/race.jlg --frames 900)
if(NOT rc EQUAL 0 OR text MATCHES "PANIC|refused|race script: no intro")
  message(FATAL_ERROR "the run failed (${rc}):\n${text}")
endif()
set(rest "${text}")
foreach(line "race script: event 1_1_1 enters initial\n"
    "cinematic: Intro03 \\(kind 1, track 0\\) at \\([-0-9.]+, [-0-9.]+, [-0-9.]+\\), heading [0-9.]+, 2 car\\(s\\)\n"
    "race script: intro over\n" "hud: 3\n" "hud: 2\n" "hud: 1\n" "race script: go\n"
    "race script: racing, 2 lap\\(s\\)\n" "frames: ")
  string(REGEX MATCH "${line}.*" tail "${rest}")
  if(tail STREQUAL "")
    message(FATAL_ERROR "no \"${line}\" in its place:\n${text}")
  endif()
  set(rest "${tail}")
endforeach()
if(NOT text MATCHES "cinematic: Intro03 went through states 1 2 3 6 8\n")
  message(FATAL_ERROR "the cinematic did not go from preloading to done:\n${text}")
endif()
foreach(car 1 2)
  if(NOT text MATCHES "cinematic: car ${car} handed back at [^\n]*, 0\\.0[0-9] m and 0\\.[0-9] degrees from where it stood\n")
    message(FATAL_ERROR "car ${car} was not handed back on its grid place:\n${text}")
  endif()
endforeach()
# View 1 is seen through the intro's camera-track take, letter-boxed, while it plays.
if(NOT text MATCHES "camera: view 1 seen through CDActionIce on [1-9][0-9]+ frames, letter-boxed on [1-9][0-9]+, faded on [1-9]")
  message(FATAL_ERROR "view 1 did not show the intro's take:\n${text}")
endif()
# The intro's end comes before the countdown's first number.
string(FIND "${text}" "cinematic: Intro03 went through states" ended)
string(FIND "${text}" "hud: 2\n" two)
if(ended LESS 0 OR two LESS ended)
  message(FATAL_ERROR "the countdown ran before the intro ended:\n${text}")
endif()
string(REGEX MATCH "frames: [0-9]+; (wall|virtual)-clock time: [^\n]*" captured "${text}")

# The run's settings: a replay takes only the recorded ones from its log.
run(rc text ${args} --replay ${dir}/race.jlg)
string(REGEX MATCH "frames: [0-9]+; (wall|virtual)-clock time: [^\n]*" replayed "${text}")
if(NOT rc EQUAL 0 OR NOT text MATCHES "replay: ran to its end after 900 frames" OR NOT replayed STREQUAL captured
   OR NOT text MATCHES "cinematic: Intro03 went through states 1 2 3 6 8\n")
  message(FATAL_ERROR "the replay drifted (${rc}):\n captured: ${captured}\n${text}")
endif()
