# run(RC TEXT ARGS...): kerbline on the sample disc, drawing nothing, saving
# into ${dir}; RC gets its exit status, TEXT its output and errors together.
# A run of many frames sets RUN_TIMEOUT (seconds; 200 when unset) first. The
# test's own ctest TIMEOUT is the hang guard; this one only has to outlast a
# sanitizer build on a machine running thirty tests at once.
function(run out_rc out_text)
  if(NOT DEFINED RUN_TIMEOUT)
    set(RUN_TIMEOUT 200)
  endif()
  execute_process(COMMAND ${KERBLINE} --no-display --save ${dir} ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT ${RUN_TIMEOUT})
  set(${out_rc} ${rc} PARENT_SCOPE)
  set(${out_text} "${out}${err}" PARENT_SCOPE)
endfunction()
