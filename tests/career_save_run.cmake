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
# 16,384-byte sectors under <save>/nand/, with nothing else beside it.
file(GLOB nand RELATIVE ${dir}/nand ${dir}/nand/*)
file(SIZE ${dir}/nand/C01 size)
math(EXPR sectors "${size} % 16384")
if(NOT nand STREQUAL "C01" OR NOT sectors EQUAL 0 OR NOT size EQUAL 475136 OR EXISTS ${dir}/C01)
  message(FATAL_ERROR "the save folder's title folder holds ${nand} (C01: ${size} bytes)")
endif()
# Outside the career nothing is read or written: the development race leaves
# the career file as the second run wrote it.
file(SHA256 ${dir}/nand/C01 before)
execute_process(COMMAND ${KERBLINE} --no-display --save ${dir} --skip-fe --frames 120
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
file(SHA256 ${dir}/nand/C01 after)
if(NOT rc EQUAL 0 OR "${out}${err}" MATCHES "save: career" OR NOT before STREQUAL after)
  message(FATAL_ERROR "the development race touched the career (${rc}):\n${out}${err}")
endif()
