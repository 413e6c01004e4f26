# The grip race's script with the AI at the wheel of the player's car:
# kerbline prints the countdown, both laps with their times and the finish
# (the finish handler speaks before the last lap's),
# and at its exit the results table the results screen kept; a capture of
# the run replays in step to its end.
set(dir ${WORK}/race_flow_ai_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
set(frames 12500)
execute_process(COMMAND ${KERBLINE} --no-display --save ${dir} --skip-fe --set SkipFERaceID=1_1_1
                --set AIControlPlayerCar=1 --capture ${dir}/race.jlg --frames ${frames}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 600)
set(text "${out}${err}")
if(NOT rc EQUAL 0 OR text MATCHES "PANIC|refused")
  message(FATAL_ERROR "the run failed (${rc}):\n${text}")
endif()
set(rest "${text}")
foreach(line "hud: 3\n" "hud: 2\n" "hud: 1\n" "race script: go\n"
    "race script: lap 1 in [0-9.]+ s\n" "race script: finished in [0-9.]+ s\n" "race script: lap 2 in [0-9.]+ s\n"
    "race script: post-race\n" "results: screen 3\n"
    "results: 1\\. Player, finished \\(0x6\\), race [0-9]+\\.[0-9][0-9] s, best lap [0-9]+\\.[0-9][0-9] s\n" "frames: ")
  string(REGEX MATCH "${line}.*" tail "${rest}")
  if(tail STREQUAL "")
    message(FATAL_ERROR "no \"${line}\" in its place:\n${text}")
  endif()
  set(rest "${tail}")
endforeach()
string(REGEX MATCH "frames: [0-9]+; (wall|virtual)-clock time: [^\n]*" captured "${text}")

execute_process(COMMAND ${KERBLINE} --no-display --save ${dir} --skip-fe --set SkipFERaceID=1_1_1
                --replay ${dir}/race.jlg
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 600)
set(text "${out}${err}")
string(REGEX MATCH "frames: [0-9]+; (wall|virtual)-clock time: [^\n]*" replayed "${text}")
if(NOT rc EQUAL 0 OR NOT text MATCHES "replay: ran to its end after ${frames} frames" OR text MATCHES "checksum differs"
   OR NOT replayed STREQUAL captured)
  message(FATAL_ERROR "the replay drifted (${rc}):\n captured: ${captured}\n${text}")
endif()
