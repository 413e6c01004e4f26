# kerbline at the main menu, where the front end's score plays from the music
# stream, three ways: a plain run, the same run captured, and the capture's
# replay. A capture only records, so all three write the same WAV file, and a
# run's time is what the three agree on.
set(dir ${WORK}/music_capture_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})

# run(NAME ARGS...): a run saving into its own folder, its sound into NAME.wav.
function(run name)
  execute_process(COMMAND ${KERBLINE} --no-display --save ${dir}/save_${name} --set SkipFEBootFlow=1
    --audio-out ${dir}/${name}.wav ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
  string(REGEX MATCH "frames: [0-9]+; virtual-clock time: [^\n]*" summary "${out}")
  if(NOT rc EQUAL 0 OR NOT out MATCHES "audio: ${dir}/${name}.wav" OR NOT summary)
    message(FATAL_ERROR "the ${name} run failed (${rc}):\n${out}${err}")
  endif()
  set(${name}_out "${out}" PARENT_SCOPE)
  set(${name}_summary "${summary}" PARENT_SCOPE)
endfunction()

run(plain --frames 400)
run(captured --frames 400 --capture ${dir}/menu.jlg)
if(NOT captured_out MATCHES "capture: ${dir}/menu.jlg \\([0-9]+ bytes\\)")
  message(FATAL_ERROR "no capture:\n${captured_out}")
endif()
run(replayed --replay ${dir}/menu.jlg)
if(NOT replayed_out MATCHES "replay: ran to its end after 400 frames")
  message(FATAL_ERROR "the replay did not run to its end:\n${replayed_out}")
endif()

file(READ ${dir}/plain.wav samples OFFSET 44 HEX)
if(NOT samples MATCHES "[1-9a-f]")
  message(FATAL_ERROR "plain.wav is silent")
endif()
foreach(name captured replayed)
  if(NOT ${name}_summary STREQUAL plain_summary)
    message(FATAL_ERROR "the ${name} run differs from the plain one:\n plain: ${plain_summary}\n ${name}: ${${name}_summary}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${dir}/plain.wav ${dir}/${name}.wav RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "the ${name} run wrote a different WAV file from the plain run's")
  endif()
endforeach()
file(REMOVE_RECURSE ${dir})
