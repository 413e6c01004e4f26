# kerbline --skip-fe with --capture: gameplay begins and the race status roams
# with it, which the world script hears (MNotifyRoamStarted) and prints;
# --replay of the capture, whose frame checksums now carry the race status,
# ends in step and the script hears it again.
set(dir ${WORK}/race_status_roam_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})

include(${CMAKE_CURRENT_LIST_DIR}/kerbline_run.cmake)

run(rc text --skip-fe --capture ${dir}/roam.jlg --frames 300)
set(roams "gameplay: begun[^\n]*\n(.*\n)?race status: roaming\n(.*\n)?script: world script: the race status roams\n")
if(NOT rc EQUAL 0 OR NOT text MATCHES "${roams}" OR text MATCHES "race status roams.*race status roams|gameplay: handler")
  message(FATAL_ERROR "the race status did not roam once with gameplay, heard by the world script (${rc}):\n${text}")
endif()
run(rc text --replay ${dir}/roam.jlg)
if(NOT rc EQUAL 0 OR NOT text MATCHES "replay: ran to its end after 300 frames" OR text MATCHES "checksum differs"
   OR NOT text MATCHES "${roams}")
  message(FATAL_ERROR "the replay did not run in step (${rc}):\n${text}")
endif()
