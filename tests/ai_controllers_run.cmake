# kerbline --skip-fe with five AI racers: each racer's controller is the one
# its driver style selects, no AI-driven car's input leaves rest over 600
# frames while no action asks it to drive (no creep from a controller's
# state), and a capture of the run replays in step, the frame checksum's
# vehicle sum covering the input the controllers write.
set(dir ${WORK}/ai_controllers_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})

include(${CMAKE_CURRENT_LIST_DIR}/kerbline_run.cmake)

set(args --skip-fe --set SkipFENumAICars=5 --trace-ai-input)
run(rc text ${args} --wall-clock --capture ${dir}/race.jlg --frames 600)
if(NOT rc EQUAL 0 OR text MATCHES "PANIC|refused")
  message(FATAL_ERROR "capture failed (${rc}):\n${text}")
endif()
foreach(i 1 2 3 4 5)
  if(NOT text MATCHES "quick game: AI racer ${i}: driver style ([0-9]+), controller ([A-Za-z]+)\n")
    message(FATAL_ERROR "AI racer ${i} names no controller:\n${text}")
  endif()
  set(style ${CMAKE_MATCH_1})
  set(controller ${CMAKE_MATCH_2})
  if(style LESS_EQUAL 3)
    set(expected AIVehicleControllerPid)
  elseif(style EQUAL 4)
    set(expected AIVehicleControllerSimple)
  else()
    set(expected AIVehicleControllerNone)
  endif()
  if(NOT controller STREQUAL expected)
    message(FATAL_ERROR "AI racer ${i}, driver style ${style}, has ${controller}, not ${expected}")
  endif()
endforeach()
if(text MATCHES "ai input: [^\n]*")
  message(FATAL_ERROR "an AI-driven car's input left rest with nothing driving it: ${CMAKE_MATCH_0}")
endif()
string(REGEX MATCH "frames: [0-9]+; wall-clock time: [^\n]*" captured "${text}")

run(rc text --replay ${dir}/race.jlg --trace-ai-input)
string(REGEX MATCH "frames: [0-9]+; wall-clock time: [^\n]*" replayed "${text}")
if(NOT rc EQUAL 0 OR NOT text MATCHES "replay: ran to its end after 600 frames" OR NOT replayed STREQUAL captured)
  message(FATAL_ERROR "the replay drifted (${rc}):\n captured: ${captured}\n${text}")
endif()
