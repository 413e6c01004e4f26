# kerbline --headless --screenshot-every: 20 frames every 10th give two PNGs of
# 640 x 480 (the XFB as the video shows it) in a directory the run creates; a
# directory that cannot be made is refused with a message; and a run captured
# with these options replays exactly without them.
set(dir ${WORK}/screenshots)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})

execute_process(COMMAND ${KERBLINE} --save ${dir} --wall-clock --headless --frames 20 --screenshot-every 10 ${dir}/new/shots
  --capture ${dir}/run.jlg RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc EQUAL 0 OR NOT out MATCHES "display: 20 frames shown, 2 screenshots")
  message(FATAL_ERROR "the screenshot run failed (${rc}):\n${out}${err}")
endif()
string(REGEX MATCH "frames: [0-9]+; wall-clock time: [^\n]*" captured "${out}")
file(GLOB shots RELATIVE ${dir}/new/shots ${dir}/new/shots/*)
list(SORT shots)
if(NOT shots STREQUAL "frame_000010.png;frame_000020.png")
  message(FATAL_ERROR "screenshots: ${shots}")
endif()
foreach(shot ${shots})
  # Signature, then the IHDR chunk: width 640, height 480, 8 bits, RGB.
  file(READ ${dir}/new/shots/${shot} head LIMIT 26 HEX)
  if(NOT head STREQUAL "89504e470d0a1a0a0000000d4948445200000280000001e00802")
    message(FATAL_ERROR "${shot} starts ${head}")
  endif()
endforeach()

file(WRITE ${dir}/plain "a file, not a directory")
execute_process(COMMAND ${KERBLINE} --save ${dir} --headless --frames 1 --screenshot-every 1 ${dir}/plain/shots
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc EQUAL 2 OR NOT err MATCHES "screenshot directory ${dir}/plain/shots cannot be made")
  message(FATAL_ERROR "an unusable directory was not refused (${rc}):\n${out}${err}")
endif()

execute_process(COMMAND ${KERBLINE} --save ${dir} --replay ${dir}/run.jlg
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
string(REGEX MATCH "frames: [0-9]+; wall-clock time: [^\n]*" replayed "${out}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "replay: ran to its end after 20 frames" OR NOT replayed STREQUAL captured)
  message(FATAL_ERROR "the replay without display differs (${rc}):\n captured: ${captured}\n replayed: ${replayed}\n${out}${err}")
endif()
