# kerbline --skip-fe with five AI racers and the player's car under AI
# control: view 1 is seen through the race-start shot during the countdown,
# then through the driving camera on every other frame it has a director, the eye behind and above the player's car, at the distance the
# chase camera's Position reaction asks for (give or take what its blends and
# behaviours add) and never below the road; a capture of the run replays in
# step, the frame checksum covering the player cameras' keys. Behind is along
# the direction the chase follows (the car's travel): a car sliding sideways
# or spinning has the eye beside or briefly ahead of its nose, and that count
# is only printed.
set(dir ${WORK}/camera_drive_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})

include(${CMAKE_CURRENT_LIST_DIR}/kerbline_run.cmake)

set(frames 1800)
run(rc text --skip-fe --set SkipFENumAICars=5 --set AIControlPlayerCar=1 --capture ${dir}/race.jlg --frames ${frames})
if(NOT rc EQUAL 0 OR text MATCHES "PANIC|refused")
  message(FATAL_ERROR "capture failed (${rc}):\n${text}")
endif()
set(seen "camera: view 1 seen through CDActionDrive on ([0-9]+) of ([0-9]+) frames; eye behind the car on ([0-9]+), above it on ([0-9]+), at the chase distance on ([0-9]+)")
if(NOT text MATCHES "${seen}")
  message(FATAL_ERROR "no account of view 1's camera:\n${text}")
endif()
set(directed ${CMAKE_MATCH_2})
set(drive ${CMAKE_MATCH_1})
set(behind ${CMAKE_MATCH_3})
set(above ${CMAKE_MATCH_4})
set(reach ${CMAKE_MATCH_5})
if(NOT text MATCHES "camera: view 1 seen through CDActionRaceStart on ([0-9]+) frames, ([0-9]+) of them after the driving camera")
  message(FATAL_ERROR "no account of the race-start shot:\n${text}")
endif()
if(CMAKE_MATCH_1 LESS 60 OR NOT CMAKE_MATCH_2 EQUAL 0)
  message(FATAL_ERROR "the race-start shot did not lead the run:\n${CMAKE_MATCH_0}")
endif()
math(EXPR shown "${drive} + ${CMAKE_MATCH_1}")
if(NOT shown EQUAL directed)
  message(FATAL_ERROR "view 1 showed neither the race-start shot nor the driving camera on some frames:\n${text}")
endif()
# The director comes with the player, a few frames into the run.
math(EXPR least "${frames} - 60")
if(directed LESS least)
  message(FATAL_ERROR "view 1 had a director on only ${directed} of ${frames} frames")
endif()
foreach(count behind above reach)
  if(NOT ${count} EQUAL drive)
    message(FATAL_ERROR "view 1 left the driving camera's chase position:\n${text}")
  endif()
endforeach()
if(NOT text MATCHES "camera: view 1's eye over the road on ([0-9]+) of ([0-9]+) frames with road below")
  message(FATAL_ERROR "no account of the eye over the road:\n${text}")
endif()
if(NOT CMAKE_MATCH_1 EQUAL CMAKE_MATCH_2 OR NOT CMAKE_MATCH_2 EQUAL drive)
  message(FATAL_ERROR "the eye went below the road or off it:\n${CMAKE_MATCH_0}")
endif()
string(REGEX MATCH "frames: [0-9]+; (wall|virtual)-clock time: [^\n]*" captured "${text}")

run(rc text --replay ${dir}/race.jlg)
string(REGEX MATCH "frames: [0-9]+; (wall|virtual)-clock time: [^\n]*" replayed "${text}")
if(NOT rc EQUAL 0 OR NOT text MATCHES "replay: ran to its end after ${frames} frames" OR text MATCHES "checksum differs"
   OR NOT replayed STREQUAL captured)
  message(FATAL_ERROR "the replay drifted (${rc}):\n captured: ${captured}\n${text}")
endif()
