# Input logs that cannot lose data or be taken for what they are not: a capture
# that reaches the replayed log by another path is refused and the log stays
# whole; a log that cannot be opened, of another disc, or naming no track is
# refused naming it, as is a player car naming nothing; a
# capture past the file-size limit fails naming its file.
set(dir ${WORK}/input_log_safety)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/sub)

include(${CMAKE_CURRENT_LIST_DIR}/kerbline_run.cmake)

function(expect rc text want_rc pattern what)
  if(NOT rc STREQUAL "${want_rc}" OR NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: expected status ${want_rc} and \"${pattern}\", got ${rc}:\n${text}")
  endif()
endfunction()

# A bare name is the save directory's.
run(rc text --capture y.jlg --frames 30)
expect("${rc}" "${text}" 0 "capture: ${dir}/y.jlg \\(" "capture")
file(SIZE ${dir}/y.jlg size)
file(CREATE_LINK ${dir}/y.jlg ${dir}/soft.jlg SYMBOLIC)
file(CREATE_LINK ${dir}/y.jlg ${dir}/hard.jlg)

# The same file by "./" from inside the save directory, a symlink, a hard link,
# or as the saved copy: refused before anything is written.
foreach(capture ./y.jlg ${dir}/soft.jlg ${dir}/hard.jlg ${dir}/sub/../y.jlg)
  execute_process(COMMAND ${KERBLINE} --no-display --save ${dir} --capture ${capture} --replay y.jlg
    WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  expect("${rc}" "${out}${err}" 1 "is the file being replayed" "--capture ${capture}")
  file(SIZE ${dir}/y.jlg now)
  if(NOT now EQUAL size)
    message(FATAL_ERROR "--capture ${capture} changed the replayed log: ${size} bytes, now ${now}")
  endif()
endforeach()
file(COPY_FILE ${dir}/y.jlg ${dir}/sub/ReplayJoylog.jlg)
run(rc text --capture ${dir}/sub/other.jlg --replay ${dir}/sub/ReplayJoylog.jlg)
expect("${rc}" "${text}" 1 "ReplayJoylog.jlg is being replayed" "capture beside its replayed copy")
run(rc text --replay y.jlg)
expect("${rc}" "${text}" 0 "replay: ran to its end after 30 frames" "replay after the refusals")

# Logs that cannot be opened.
file(MAKE_DIRECTORY ${dir}/dir.jlg)
execute_process(COMMAND ln -s loop.jlg ${dir}/loop.jlg)
foreach(log none.jlg dir.jlg loop.jlg)
  run(rc text --replay ${log})
  expect("${rc}" "${text}" 1 "the input log ${dir}/${log} cannot be used" "--replay ${log}")
endforeach()

# A log of another disc, named by the disc it was captured on.
run(rc text --disc ${OTHER_DISC} --capture spur.jlg --frames 30)
expect("${rc}" "${text}" 0 "capture: ${dir}/spur.jlg" "capture on the other disc")
run(rc text --replay spur.jlg)
expect("${rc}" "${text}" 1 "spur.jlg was captured on the disc [^\n]*disc_spur_start \\(files 0x[0-9a-f]+\\); this run reads"
  "replay on another disc")

# A track the disc's table does not list is the setting's fault.
run(rc text --skip-fe --set SkipFETrackNumber=4242 --frames 100)
expect("${rc}" "${text}" 2 "--set SkipFETrackNumber=4242: the disc's track table \\(GLOBAL.GLOBALB.LZC\\) has no track 4242"
  "--set SkipFETrackNumber=4242")
if(text MATCHES "PANIC")
  message(FATAL_ERROR "the track number blamed the disc:\n${text}")
endif()

# So is a player car the disc does not have (an unknown race id: kerbline_skip_fe_reports_an_unknown_race_id).
run(rc text --skip-fe --set SkipFEPlayerCar=NOSUCHCAR --frames 100)
expect("${rc}" "${text}" 2 "--set SkipFEPlayerCar=NOSUCHCAR: no car type or preset ride of the disc has that name"
  "--set SkipFEPlayerCar=NOSUCHCAR")

# Past the file-size limit (in KB) a write fails with a message, the run is not killed.
execute_process(COMMAND bash -c "ulimit -f 8 && exec \"$0\" --no-display --save \"$1\" --capture big.jlg --frames 600"
  ${KERBLINE} ${dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
expect("${rc}" "${out}${err}" 1 "cannot append to ${dir}/big.jlg.new: File too large" "capture past the size limit")
expect("${rc}" "${out}${err}" 1 "capture: ${dir}/big.jlg ended early" "capture past the size limit")
