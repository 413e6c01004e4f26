# kerbline --audio-out: 600 video fields give a 32 kHz stereo WAV file of
# 12.0 s (4,000 frames of 96 samples), silent while no voice plays (the boot
# movie is skipped: its tone is heard in movie_boot_heard_test), and a
# second run writes the same bytes.
set(dir ${WORK}/audio_out)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
foreach(n 1 2)
  execute_process(COMMAND ${KERBLINE} --no-display --save ${dir} --frames 600 --set SkipMovies=1 --audio-out ${dir}/a${n}.wav
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "audio: ${dir}/a${n}.wav \\(4000 frames\\)")
    message(FATAL_ERROR "run ${n} failed (${rc}):\n${out}${err}")
  endif()
endforeach()
file(SIZE ${dir}/a1.wav size)
math(EXPR want "44 + 4000 * 96 * 4")
if(NOT size EQUAL want)
  message(FATAL_ERROR "a1.wav holds ${size} bytes, not ${want}")
endif()
# RIFF, sizes, PCM, 2 channels, 32,000 Hz, 128,000 bytes/s, 4-byte frames, 16 bits, data size.
file(READ ${dir}/a1.wav header LIMIT 44 HEX)
set(expected "5249464624701700" "57415645666d7420" "10000000" "01000200" "007d0000" "00f40100" "04001000"
  "64617461" "00701700")
string(JOIN "" expected ${expected})
if(NOT header STREQUAL expected)
  message(FATAL_ERROR "a1.wav header ${header}, not ${expected}")
endif()
file(READ ${dir}/a1.wav samples OFFSET 44 HEX)
if(samples MATCHES "[1-9a-f]")
  message(FATAL_ERROR "a1.wav is not silent")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${dir}/a1.wav ${dir}/a2.wav RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "two runs wrote different files")
endif()
