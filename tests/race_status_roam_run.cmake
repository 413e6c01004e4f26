# kerbline --skip-fe with --capture: gameplay begins and the race status roams
# with it; --replay of the capture, whose frame checksums now carry the race
# status, ends in step.
set(dir ${WORK}/race_status_roam_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})

include(${CMAKE_CURRENT_LIST_DIR}/kerbline_run.cmake)

run(rc text --skip-fe --capture ${dir}/roam.jlg --frames 300)
if(NOT rc EQUAL 0 OR NOT text MATCHES "gameplay: begun[^\n]*\n(.*\n)?race status: roaming\n")
  message(FATAL_ERROR "the race status did not roam with gameplay (${rc}):\n${text}")
endif()
run(rc text --replay ${dir}/roam.jlg)
if(NOT rc EQUAL 0 OR NOT text MATCHES "replay: ran to its end after 300 frames" OR text MATCHES "checksum differs")
  message(FATAL_ERROR "the replay did not run in step (${rc}):\n${text}")
endif()
