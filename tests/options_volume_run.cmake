# The main menu's options from a pad script: into the audio rows, the effects
# volume nudged, then back out: the value reaches the data-access layer and
# the way out runs the memory-card flow before the main menu takes over again.
# -DKERBLINE=... -DWORK=... -DSCRIPT=...
set(save ${WORK}/options_volume)
file(REMOVE_RECURSE ${save})
file(MAKE_DIRECTORY ${save})
execute_process(COMMAND ${KERBLINE} --no-display --frames 3100 --save ${save} --pad-script ${SCRIPT} --trace-fe
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 240)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kerbline ended with ${rc}:\n${out}\n${err}")
endif()
if(NOT out MATCHES "fe: FEMainStateManager state 15\nfe: FEOptionsStateManager state 1\nfe: FEOptionsStateManager state 2\n")
  message(FATAL_ERROR "the options' audio rows were not reached:\n${out}")
endif()
if(NOT out MATCHES "fe: option 5015 set to 0\\.95\n")
  message(FATAL_ERROR "the effects volume did not reach the data-access layer:\n${out}")
endif()
# The first boot made the profile, so the way out saves it.
if(NOT out MATCHES "fe: FEOptionsStateManager state 24\nfe: (FE|Wii)MemcardStateManager state [0-9]+\n")
  message(FATAL_ERROR "leaving the options did not save through the memory card:\n${out}")
endif()
