# The grip race in the career context, run twice on one save directory: the
# first run saves the career file at its end, the second loads it before its
# gameplay objects are made, so the world activity's persistent counter of
# sessions, kept in the saved gameplay record, goes on from 1 to 2.
set(dir ${WORK}/career_save)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
foreach(n 1 2)
  execute_process(COMMAND ${KERBLINE} --no-display --save ${dir} --skip-fe --set SkipFERaceID=1_1_1
                  --set SkipFERaceType=3 --set SkipFEForceHubSelectionSet=hub_sample --set AIControlPlayerCar=1
                  --frames 600
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
  set(text "${out}${err}")
  if(NOT rc EQUAL 0 OR text MATCHES "PANIC|refused|not loaded")
    message(FATAL_ERROR "run ${n} failed (${rc}):\n${text}")
  endif()
  if(NOT text MATCHES "context 3, 2 lap\\(s\\)")
    message(FATAL_ERROR "run ${n} is not the career-context race:\n${text}")
  endif()
  if(NOT text MATCHES "script: world script: entering gameplay \\(${n}\\)\n")
    message(FATAL_ERROR "run ${n}: the world script did not count ${n}:\n${text}")
  endif()
  string(REGEX MATCHALL "world script: entering gameplay" entries "${text}")
  list(LENGTH entries count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "run ${n}: ${count} sessions entered:\n${text}")
  endif()
  if(NOT text MATCHES "save: career saved as C01")
    message(FATAL_ERROR "run ${n} saved no career:\n${text}")
  endif()
  if(n EQUAL 1 AND text MATCHES "save: career loaded")
    message(FATAL_ERROR "the first run found a career to load:\n${text}")
  endif()
  if(n EQUAL 2 AND NOT text MATCHES "save: career loaded from C01")
    message(FATAL_ERROR "the second run did not load the first run's career:\n${text}")
  endif()
endforeach()
# The career is a console file of the title's folder: one host file of whole
# 16,384-byte sectors under <save>/nand/, beside the title's save banner the
# memory-card library wrote after the first save.
file(GLOB nand RELATIVE ${dir}/nand ${dir}/nand/*)
list(SORT nand)
file(SIZE ${dir}/nand/C01 size)
file(SIZE ${dir}/nand/banner.bin banner)
math(EXPR sectors "${size} % 16384")
if(NOT nand STREQUAL "C01;banner.bin" OR NOT sectors EQUAL 0 OR NOT size EQUAL 475136 OR NOT banner EQUAL 29344
   OR EXISTS ${dir}/C01)
  message(FATAL_ERROR "the save folder's title folder holds ${nand} (C01: ${size} bytes, banner ${banner})")
endif()
# A capture loads and saves the career through the memory-card manager like
# any run; its replay, after the title's folder was removed, takes the loaded
# career from the log (the counter goes on to 3), repeats the capture's end
# state and writes no file.
set(args --no-display --save ${dir} --skip-fe --set SkipFERaceID=1_1_1 --set SkipFERaceType=3
    --set SkipFEForceHubSelectionSet=hub_sample --set AIControlPlayerCar=1 --frames 600)
execute_process(COMMAND ${KERBLINE} ${args} --capture career.jlg
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
set(captured "${out}${err}")
if(NOT rc EQUAL 0 OR NOT captured MATCHES "save: career loaded from C01" OR NOT captured MATCHES "entering gameplay \\(3\\)"
   OR NOT captured MATCHES "save: career saved as C01")
  message(FATAL_ERROR "the capture did not load and save the career (${rc}):\n${captured}")
endif()
# The manager started with the front end and ran every frame (and the load's pumps).
if(NOT captured MATCHES "memcard: ([0-9]+) updates of the memory-card manager in 600 frames" OR CMAKE_MATCH_1 LESS 600)
  message(FATAL_ERROR "the memory-card manager did not run every frame:\n${captured}")
endif()
file(REMOVE_RECURSE ${dir}/nand)
execute_process(COMMAND ${KERBLINE} ${args} --replay career.jlg
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
set(replayed "${out}${err}")
string(REGEX MATCH "state: 0x[0-9a-f]+" captured_state "${captured}")
string(REGEX MATCH "state: 0x[0-9a-f]+" replayed_state "${replayed}")
if(NOT rc EQUAL 0 OR NOT replayed MATCHES "replay: ran to its end" OR NOT replayed MATCHES "save: career loaded from C01"
   OR NOT replayed MATCHES "entering gameplay \\(3\\)" OR NOT captured_state STREQUAL replayed_state
   OR replayed MATCHES "save: career saved")
  message(FATAL_ERROR "the replay did not repeat the capture (${rc}, ${captured_state} / ${replayed_state}):\n${replayed}")
endif()
if(EXISTS ${dir}/nand)
  file(GLOB made RELATIVE ${dir}/nand ${dir}/nand/*)
  message(FATAL_ERROR "the replay made the title's folder (${made})")
endif()
# The replay left no career behind: the next run starts a new one.
execute_process(COMMAND ${KERBLINE} ${args}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
if(NOT rc EQUAL 0 OR "${out}${err}" MATCHES "save: career loaded" OR NOT "${out}${err}" MATCHES "entering gameplay \\(1\\)")
  message(FATAL_ERROR "with the title's folder gone the career starts new (${rc}):\n${out}${err}")
endif()
# Outside the career nothing is read or written: the development race leaves
# the career file as the last run wrote it.
file(SHA256 ${dir}/nand/C01 before)
execute_process(COMMAND ${KERBLINE} --no-display --save ${dir} --skip-fe --frames 120
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
file(SHA256 ${dir}/nand/C01 after)
if(NOT rc EQUAL 0 OR "${out}${err}" MATCHES "save: career" OR NOT before STREQUAL after)
  message(FATAL_ERROR "the development race touched the career (${rc}):\n${out}${err}")
endif()
