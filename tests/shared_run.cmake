# One kerbline run that several tests read (kl_shared_run, cmake/kerbline.cmake),
# made once as their ctest fixture: kerbline ARGS with its save in DIR/save,
# its output in DIR/run.log (standard output and errors in one file, in the
# order they came, as ctest reads a test's), its exit status in DIR/status.
# The run's failure is its readers' to report: the fixture fails only when
# kerbline could not be run.
# -DKERBLINE=exe -DDIR=dir -DARGS="kerbline's arguments"
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/save)
separate_arguments(args UNIX_COMMAND "${ARGS}")
execute_process(COMMAND ${KERBLINE} --save ${DIR}/save ${args}
  OUTPUT_FILE ${DIR}/run.log ERROR_FILE ${DIR}/run.log RESULT_VARIABLE rc)
file(WRITE ${DIR}/status "${rc}")
if(NOT EXISTS ${DIR}/run.log)
  message(FATAL_ERROR "kerbline ${ARGS} could not be run: ${rc}")
endif()
