# The grip race's scripted run (race_flow_run_test, a test-side driver on the
# player's pad), captured by that test's own run (the ctest fixture
# race_flow_capture), replayed by kerbline from its input log: the replay
# prints the countdown, both laps with their times, the finish and, at its
# exit, the results table the results screen kept, and ends in step.
set(log ${WORK}/race_flow_replay.jlg)
if(NOT EXISTS ${log})
  message(FATAL_ERROR "no capture of the scripted race at ${log}: race_flow_run_test's run makes it")
endif()
set(dir ${WORK}/race_flow_replay)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
# The run's settings: a replay takes only the recorded ones from its log.
execute_process(COMMAND ${KERBLINE} --no-display --save ${dir} --skip-fe --set SkipFERaceID=1_1_1
                --set SkipFEAntiLockBrakesLevel=1 --replay ${log}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 600)
set(text "${out}${err}")
if(NOT rc EQUAL 0 OR NOT text MATCHES "replay: ran to its end after [0-9]+ frames")
  message(FATAL_ERROR "the replay failed (${rc}):\n${text}")
endif()
set(rest "${text}")
foreach(line "hud: 3\n" "hud: 2\n" "hud: 1\n" "race script: go\n"
    "race script: lap 1 in [0-9.]+ s\n" "race script: finished in [0-9.]+ s\n" "race script: post-race\n"
    "results: screen 3\n" "results: 1\\. Player, finished \\(0x6\\), race [0-9]+\\.[0-9][0-9] s, best lap [0-9]+\\.[0-9][0-9] s\n"
    "frames: ")
  string(REGEX MATCH "${line}.*" tail "${rest}")
  if(tail STREQUAL "")
    message(FATAL_ERROR "no \"${line}\" in its place:\n${text}")
  endif()
  set(rest "${tail}")
endforeach()
if(NOT text MATCHES "race script: lap 2 in [0-9.]+ s\n")
  message(FATAL_ERROR "no second lap:\n${text}")
endif()
