# kerbline --skip-fe with five AI racers and the AI at the wheel, run twice
# on the same input: undrawn, and drawn headless over 600 of its race frames.
# Drawing holds no memory of the game's heap from frame to frame: each drawn
# frame ends with the pools' allocations, the small blocks free and the bytes
# carved of the same frame undrawn (sections streaming and props knocked loose
# move them alike in both runs).
set(dir ${WORK}/drawn_race_heap_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/undrawn ${dir}/drawn)
set(args --skip-fe --set SkipFENumAICars=5 --set AIControlPlayerCar=1 --frames 1200 --trace-race-frames)

execute_process(COMMAND ${KERBLINE} --no-display --save ${dir}/undrawn ${args}
  RESULT_VARIABLE rc OUTPUT_VARIABLE undrawn ERROR_VARIABLE err TIMEOUT 200)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the undrawn race failed (${rc}):\n${undrawn}${err}")
endif()
execute_process(COMMAND ${KERBLINE} --headless --draw-frames 550-1200 --save ${dir}/drawn ${args}
  RESULT_VARIABLE rc OUTPUT_VARIABLE drawn ERROR_VARIABLE err TIMEOUT 600)
if(NOT rc EQUAL 0 OR NOT drawn MATCHES "display: headless")
  message(FATAL_ERROR "the drawn race failed (${rc}):\n${drawn}${err}")
endif()

# Frames 600 to 1199, drawn in the second run.
set(heap "race frame ([0-9]+): heap [0-9]+ allocations, [0-9]+ small blocks free, [0-9]+ carved")
foreach(run undrawn drawn)
  string(REGEX MATCHALL "race frame (6|7|8|9|10|11)[0-9][0-9]: heap [^;\n]*" ${run}_frames "${${run}}")
  list(LENGTH ${run}_frames n)
  if(NOT n EQUAL 600)
    message(FATAL_ERROR "the ${run} run traced ${n} race frames of 600 to 1199")
  endif()
endforeach()
foreach(i RANGE 599)
  list(GET undrawn_frames ${i} u)
  list(GET drawn_frames ${i} d)
  if(NOT u MATCHES "^${heap}$")
    message(FATAL_ERROR "not a heap line: ${u}")
  endif()
  if(NOT d STREQUAL u)
    message(FATAL_ERROR "drawing held memory: drawn \"${d}\", undrawn \"${u}\"")
  endif()
endforeach()
message("drawn race: 600 drawn frames end with the heap's counts of the same frames undrawn")
