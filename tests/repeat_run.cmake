# Two headless runs of the same command print the same summary line (frames,
# time, loop counter, seed and state checksum): runs repeat exactly.
# -DKERBLINE=exe -DWORK=dir -DFRAMES=n [-DEXTRA=args]
separate_arguments(extra UNIX_COMMAND "${EXTRA}")
# A save directory of its own: the repeat tests run side by side, and a save directory has one run at a time.
string(MAKE_C_IDENTIFIER "repeat_save${EXTRA}" save)
foreach(run 1 2)
  execute_process(COMMAND ${KERBLINE} --no-display --save ${WORK}/${save} --frames ${FRAMES} ${extra}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  string(REGEX MATCH "frames: [0-9]+; (wall|virtual)-clock time: [^\n]*" line "${out}")
  if(NOT rc EQUAL 0 OR NOT line)
    message(FATAL_ERROR "run ${run} failed (${rc}):\n${out}${err}")
  endif()
  set(line${run} "${line}")
endforeach()
set(first "${line1}")
set(second "${line2}")
if(NOT first STREQUAL second)
  message(FATAL_ERROR "the runs differ:\n ${first}\n ${second}")
endif()
message("${first}")
