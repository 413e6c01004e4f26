# run(RC TEXT ARGS...): kerbline on the sample disc, drawing nothing, saving
# into ${dir}; RC gets its exit status, TEXT its output and errors together.
function(run out_rc out_text)
  execute_process(COMMAND ${KERBLINE} --no-display --save ${dir} ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  set(${out_rc} ${rc} PARENT_SCOPE)
  set(${out_text} "${out}${err}" PARENT_SCOPE)
endfunction()
