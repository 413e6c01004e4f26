# A new user's first run: no save directory yet, not even ~/.local/share. The
# run makes it and writes the captured log into it.
set(dir ${WORK}/first_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home)

foreach(env "XDG_DATA_HOME=${dir}/data" "XDG_DATA_HOME=")
  if(env STREQUAL "XDG_DATA_HOME=")
    set(save ${dir}/home/.local/share/kerbline)
  else()
    set(save ${dir}/data/kerbline)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${dir}/home ${env} ${KERBLINE} --no-display --frames 600 --capture first.jlg
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(NOT rc EQUAL 0 OR NOT "${out}" MATCHES "save: ${save}\n" OR NOT EXISTS ${save}/first.jlg OR NOT EXISTS ${save}/ReplayJoylog.jlg)
    message(FATAL_ERROR "first run with ${env} (${rc}) left no log in ${save}:\n${out}${err}")
  endif()
endforeach()

# A save directory named with --save is made as the default one is, every
# level it makes the user's alone, and the capture goes into it.
set(save ${dir}/named/deeper/save)
execute_process(COMMAND ${KERBLINE} --no-display --save ${save} --frames 10 --capture named.jlg
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc EQUAL 0 OR NOT "${out}" MATCHES "save: ${save}\n" OR NOT EXISTS ${save}/named.jlg)
  message(FATAL_ERROR "--save ${save} (${rc}) was not made and used:\n${out}${err}")
endif()
foreach(level ${dir}/named ${dir}/named/deeper ${save})
  execute_process(COMMAND stat -c %a ${level} OUTPUT_VARIABLE mode OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT mode STREQUAL "700")
    message(FATAL_ERROR "${level} was made with mode ${mode}, not the owner's alone")
  endif()
endforeach()

# A save directory that cannot be made is reported, and the run goes on without saving.
file(WRITE ${dir}/blocked "")
execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${dir}/home XDG_DATA_HOME=${dir}/blocked ${KERBLINE} --no-display --frames 10
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc EQUAL 0 OR NOT "${out}" MATCHES "save: ${dir}/blocked/kerbline \\(not writable: nothing is saved; save: [^\n]*cannot make")
  message(FATAL_ERROR "an unmakeable save directory (${rc}):\n${out}${err}")
endif()
