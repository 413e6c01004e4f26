# kerbline --headless --screenshot-every: 20 frames with every 10th shown
# frame written give PNGs of 640 x 480 (the XFB as the video shows it) in a
# directory the run creates; the video shows a field per frame and a few more
# while start-up and loading wait for a retrace. A directory that cannot be
# made is refused with a message; and a run captured with these options
# replays exactly without them.
set(dir ${WORK}/screenshots)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})

execute_process(COMMAND ${KERBLINE} --save ${dir} --wall-clock --headless --frames 20 --screenshot-every 10 ${dir}/new/shots
  --capture ${dir}/run.jlg RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 90)
string(REGEX MATCH "display: ([0-9]+) frames shown, ([0-9]+) screenshots" shown "${out}")
set(nshown ${CMAKE_MATCH_1})
set(nshots ${CMAKE_MATCH_2})
if(NOT rc EQUAL 0 OR NOT shown OR nshown LESS 20)
  message(FATAL_ERROR "the screenshot run failed (${rc}):\n${out}${err}")
endif()
math(EXPR want "${nshown} / 10")
if(NOT nshots EQUAL want)
  message(FATAL_ERROR "${nshown} frames shown gave ${nshots} screenshots")
endif()
string(REGEX MATCH "frames: [0-9]+; (wall|virtual)-clock time: [^\n]*" captured "${out}")
file(GLOB shots RELATIVE ${dir}/new/shots ${dir}/new/shots/*)
list(SORT shots)
set(expected "")
foreach(i RANGE 1 ${want})
  math(EXPR n "${i} * 10")
  string(LENGTH "${n}" len)
  math(EXPR pad "6 - ${len}")
  string(REPEAT "0" ${pad} zeros)
  list(APPEND expected "frame_${zeros}${n}.png")
endforeach()
if(NOT shots STREQUAL expected)
  message(FATAL_ERROR "screenshots: ${shots}, expected ${expected}")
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
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 90)
if(NOT rc EQUAL 2 OR NOT err MATCHES "screenshot directory ${dir}/plain/shots cannot be made")
  message(FATAL_ERROR "an unusable directory was not refused (${rc}):\n${out}${err}")
endif()

execute_process(COMMAND ${KERBLINE} --save ${dir} --replay ${dir}/run.jlg
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 90)
string(REGEX MATCH "frames: [0-9]+; (wall|virtual)-clock time: [^\n]*" replayed "${out}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "replay: ran to its end after 20 frames" OR NOT replayed STREQUAL captured)
  message(FATAL_ERROR "the replay without display differs (${rc}):\n captured: ${captured}\n replayed: ${replayed}\n${out}${err}")
endif()
