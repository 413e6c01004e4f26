# kerbline at the main menu (the boot flow's screens skipped), where the
# front end's score plays from the music stream: two headless runs write the
# same WAV file, and it is not silent.
set(dir ${WORK}/music_wav_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
foreach(n 1 2)
  execute_process(COMMAND ${KERBLINE} --no-display --save ${dir}/save${n} --frames 400 --set SkipFEBootFlow=1
    --audio-out ${dir}/m${n}.wav RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "audio: ${dir}/m${n}.wav")
    message(FATAL_ERROR "run ${n} failed (${rc}):\n${out}${err}")
  endif()
endforeach()
file(READ ${dir}/m1.wav samples OFFSET 44 HEX)
if(NOT samples MATCHES "[1-9a-f]")
  message(FATAL_ERROR "m1.wav is silent")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${dir}/m1.wav ${dir}/m2.wav RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "two runs wrote different files")
endif()
file(REMOVE_RECURSE ${dir})
