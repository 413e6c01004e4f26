# The start-up check with the save directory's area full: the library's space
# notice is shown, the pad script answers it and the check ends failed (2):
# the card is not usable as it is.
# -DKERBLINE=... -DWORK=... -DSCRIPT=...
set(save ${WORK}/memcard_space)
file(REMOVE_RECURSE ${save})
file(MAKE_DIRECTORY ${save}/nand)
# 1,030 blocks of 16,384 bytes: more than the title's 1,024.
string(REPEAT "0123456789ABCDEF" 1024 block)
string(REPEAT "${block}" 1030 filler)
file(WRITE ${save}/nand/FILLER.BIN "${filler}")
execute_process(COMMAND ${KERBLINE} --no-display --frames 400 --save ${save} --pad-script ${SCRIPT} --trace-fe
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kerbline ended with ${rc}:\n${out}\n${err}")
endif()
if(NOT out MATCHES "boot flow: memory-card check\n")
  message(FATAL_ERROR "no start-up check:\n${out}")
endif()
if(NOT out MATCHES "fe: memory-card message \"[^\"]*no room to save[^\"]*\" with 1 choices\n")
  message(FATAL_ERROR "the space notice was not shown:\n${out}")
endif()
if(NOT out MATCHES "boot flow: memory-card check ended with 2\n.*boot flow: movie Uq_Bumper\n")
  message(FATAL_ERROR "the answered notice did not end the check:\n${out}")
endif()
