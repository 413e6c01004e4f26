# The console's saves from boot to boot on the sample disc:
#  1. a first boot on an empty save directory asks the autosave warning, the
#     name on the keyboard ("AB") and the assist level (the third), saves the
#     profile PAB and the career C01 with the title's banner, and reaches the
#     main menu holding both;
#  2. the next boot loads both unasked, and the main menu holds run 1's name,
#     assist level and cash;
#  3. the captures of runs 1 and 2 replay in step on empty save directories,
#     taking the card's results and the loaded files from their logs and
#     writing none (run 1's saves, pumped also by the disc-error task while
#     the card is busy, come back at the same frames);
#  4. C01 with one byte flipped, or cut short, shows the damaged-data notice
#     with its two choices and a stderr line naming the file; the first
#     choice plays on to the main menu with the profile alone.
# -DKERBLINE=... -DWORK=... -DFIRST=<first boot's pad script> -DBOOT=<start only> -DDAMAGED=<start, then A>
set(dir ${WORK}/memcard_boot)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})

# One boot: the run's stdout and stderr apart, its status checked.
function(boot name save script frames)
  execute_process(COMMAND ${KERBLINE} --no-display --save ${save} --pad-script ${script} --trace-fe --frames ${frames}
                  ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
  if(NOT rc EQUAL 0 OR "${out}${err}" MATCHES "PANIC|refused")
    message(FATAL_ERROR "${name} failed (${rc}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(summary text outvar)
  string(REGEX MATCH "frames: [0-9]+; virtual-clock time: [^\n]*" line "${text}")
  set(${outvar} "${line}" PARENT_SCOPE)
endfunction()

# The main menu's profile and career line (the menu also lists the career's cars).
function(main_menu text outvar)
  string(REGEX MATCHALL "fe: main menu: profile loaded [^\n]*" lines "${text}")
  set(${outvar} "${lines}" PARENT_SCOPE)
endfunction()

# A capture replayed on an empty save directory: the same end, the same main
# menu as the first boot's, no file written.
function(replay name log empty captured)
  execute_process(COMMAND ${KERBLINE} --no-display --save ${empty} --trace-fe --replay ${log}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
  summary("${out}" replayed)
  main_menu("${out}" replayed_menu)
  file(GLOB written ${empty}/nand/*)
  if(NOT rc EQUAL 0 OR NOT replayed STREQUAL captured OR NOT replayed_menu STREQUAL first OR written
     OR NOT out MATCHES "replay: ran to its end")
    message(FATAL_ERROR "the replay of ${name} (${rc}) on an empty save directory:\n captured: ${captured}\n"
                        " replayed: ${replayed}\n menu: ${replayed_menu}\n wrote: ${written}\n${out}\n${err}")
  endif()
endfunction()

set(save ${dir}/save)
# ---- 1: the first boot -------------------------------------------------------------
boot("the first boot" ${save} ${FIRST} 3200 --capture ${dir}/first.jlg)
foreach(step "FEMemcardCreateStateManager state 1\n" "FEMemcardCreateStateManager state 6\n"
              "FEMemcardCreateStateManager state 0\n" "memory-card message \"Saving. Leave the power on.\"")
  if(NOT out MATCHES "${step}")
    message(FATAL_ERROR "the first boot never reached \"${step}\":\n${out}")
  endif()
endforeach()
main_menu("${out}" first)
if(NOT first MATCHES "^fe: main menu: profile loaded 1, career loaded 1, profile \"AB\", assist level 2, cash [0-9]+$")
  message(FATAL_ERROR "the first boot's main menu: \"${first}\":\n${out}")
endif()
file(GLOB nand RELATIVE ${save}/nand ${save}/nand/*)
list(SORT nand)
if(NOT nand STREQUAL "C01;PAB;banner.bin")
  message(FATAL_ERROR "the first boot left ${nand} in the title's folder:\n${out}")
endif()
foreach(pair "PAB 16384" "C01 475136" "banner.bin 29344")
  string(REPLACE " " ";" pair "${pair}")
  list(GET pair 0 file)
  list(GET pair 1 expected)
  file(SIZE ${save}/nand/${file} size)
  if(NOT size EQUAL expected)
    message(FATAL_ERROR "${file} is ${size} bytes, not ${expected}")
  endif()
endforeach()
file(SHA256 ${save}/nand/PAB profile_sum)
file(SHA256 ${save}/nand/C01 career_sum)
summary("${out}" first_captured)

# ---- 2: the next boot loads both unasked -----------------------------------------
boot("the second boot" ${save} ${BOOT} 1600 --capture ${dir}/second.jlg)
set(second_out "${out}")
if(out MATCHES "FEMemcardCreateStateManager|with [1-9] choices")
  message(FATAL_ERROR "the second boot asked or made a file:\n${out}")
endif()
main_menu("${out}" second)
if(NOT second STREQUAL first)
  message(FATAL_ERROR "the second boot's main menu \"${second}\" is not the first's \"${first}\"")
endif()
summary("${out}" captured)

# ---- 3: both captures replay on empty save directories ------------------------------
replay("the first boot" ${dir}/first.jlg ${dir}/empty_first "${first_captured}")
replay("the second boot" ${dir}/second.jlg ${dir}/empty "${captured}")

# ---- 4: a damaged career -------------------------------------------------------------
foreach(damage flipped cut)
  set(hurt ${dir}/${damage})
  file(MAKE_DIRECTORY ${hurt}/nand)
  foreach(file PAB C01 banner.bin)
    file(COPY ${save}/nand/${file} DESTINATION ${hurt}/nand)
  endforeach()
  if(damage STREQUAL "flipped")
    # One byte of the data block inverted.
    file(READ ${hurt}/nand/C01 byte OFFSET 20000 LIMIT 1 HEX)
    if(byte STREQUAL "ff")
      set(flip_octal "000")
    else()
      set(flip_octal "377")
    endif()
    execute_process(COMMAND sh -c "printf '\\${flip_octal}' | dd of=C01 bs=1 seek=20000 conv=notrunc status=none"
                    WORKING_DIRECTORY ${hurt}/nand RESULT_VARIABLE rc)
  else()
    # Ten sectors of its twenty-nine.
    execute_process(COMMAND truncate -s 163840 ${hurt}/nand/C01 RESULT_VARIABLE rc)
  endif()
  file(SHA256 ${hurt}/nand/C01 hurt_sum)
  if(NOT rc EQUAL 0 OR hurt_sum STREQUAL career_sum)
    message(FATAL_ERROR "C01 could not be ${damage} (${rc})")
  endif()
  file(SIZE ${hurt}/nand/C01 size)
  boot("the boot with C01 ${damage}" ${hurt} ${DAMAGED} 2200)
  if(NOT err MATCHES "memcard: C01[: ][^\n]*; the file is not loaded\n")
    message(FATAL_ERROR "C01 ${damage} (${size} bytes) was not reported by name on stderr:\n${err}\n${out}")
  endif()
  if(NOT out MATCHES "fe: memory-card message \"The saved data is damaged and cannot be loaded.\" with 2 choices\n")
    message(FATAL_ERROR "C01 ${damage}: no damaged-data notice with its delete offer:\n${out}")
  endif()
  main_menu("${out}" menu)
  if(NOT menu MATCHES "^fe: main menu: profile loaded 1, career loaded 0, profile \"AB\", assist level 2, ")
    message(FATAL_ERROR "C01 ${damage}: play did not go on with the profile: \"${menu}\"\n${out}")
  endif()
endforeach()

# The damage was the copies': run 1's own files are as it left them.
file(SHA256 ${save}/nand/PAB sum)
file(SHA256 ${save}/nand/C01 career)
if(NOT sum STREQUAL profile_sum OR NOT career STREQUAL career_sum)
  message(FATAL_ERROR "run 1's files changed after it")
endif()
