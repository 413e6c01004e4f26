# One drawn headless run that several tests read (tests/drawn_runs.h), made
# once as their ctest fixture: kerbline ARGS with its save, pictures (shots/)
# and output (run.log) in DIR; DIR/done is left only when the run ended well.
# -DKERBLINE=exe -DDIR=dir -DARGS="kerbline's arguments, the shots folder last"
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/save)
separate_arguments(args UNIX_COMMAND "${ARGS}")
set(ENV{LIBGL_ALWAYS_SOFTWARE} 1)
execute_process(COMMAND ${KERBLINE} --save ${DIR}/save ${args} ${DIR}/shots
  OUTPUT_FILE ${DIR}/run.log ERROR_FILE ${DIR}/run.log RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(READ ${DIR}/run.log log)
  message(FATAL_ERROR "kerbline ${ARGS} ended with ${rc}:\n${log}")
endif()
file(WRITE ${DIR}/done "made by the fixture\n")
