# kerbline --trace-rumble on a pad-script drive (tests/scenes/pad/race_rumble.pad):
# the player's feedback updates report the steering into the corner, the
# wheels' shocks on the kerb, the locked rear wheels' slip under the hand
# brake and the skid angles, the rpm with the gas, the gearbox's advice, the
# nitrous held on the straight and the engine not blown; the remote rumbles
# (a vibration and a nitrous pulse), and the hits with the corner's wall are
# reported. The trace only reads: the same run
# without it prints every other line the same, the engine speeds of each frame
# and the final state checksum among them.
set(dir ${WORK}/rumble_trace_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
set(RUN_TIMEOUT 400)
include(${CMAKE_CURRENT_LIST_DIR}/kerbline_run.cmake)

set(args --skip-fe --set SkipFENumAICars=0 --pad-script ${SCRIPT} --trace-engines --frames ${FRAMES})
run(rc traced ${args} --trace-rumble)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the traced run failed (${rc}):\n${traced}")
endif()
string(REGEX MATCHALL "rumble: [^\n]*" lines "${traced}")
list(LENGTH lines count)
if(count LESS 100)
  message(FATAL_ERROR "only ${count} rumble lines:\n${lines}")
endif()
set(num "-?[0-9]+\\.[0-9]+")
set(nonzero "-?(0\\.0*[1-9][0-9]*|[1-9][0-9]*\\.[0-9]+)")
foreach(pair
    "steering|steering ${nonzero};"
    "a wheel's shock|shock [^;]*${nonzero}"
    "a locked wheel's slip (below -0.75)|slip [^;]*-(0\\.7[6-9]|0\\.[89]|[1-9])"
    "a skid angle|skid [^;(]*${nonzero}[^;]*\\(load "
    "the rpm and the gas|rpm 0\\.[1-9][0-9]*, gas 1\\.000"
    "the gearbox's advice|shift potential [12];"
    "the nitrous engaged|nitrous 1, capacity ${num}"
    "the engine's state|engine blown 0"
    "a vibration|motor: vibration, on [0-9]+ of 200 ms"
    "a pulse|motor: pulse, period [0-9]+ ms"
    "a hit with the wall|hit, kind 2, own car 1, impulse ${num}")
  string(FIND "${pair}" "|" bar)
  string(SUBSTRING "${pair}" 0 ${bar} what)
  math(EXPR rest "${bar} + 1")
  string(SUBSTRING "${pair}" ${rest} -1 pattern)
  if(NOT traced MATCHES "rumble: player 0 at [^\n]*(${pattern})")
    message(FATAL_ERROR "no rumble line shows ${what} (${pattern}); the lines:\n${lines}")
  endif()
endforeach()

run(rc plain ${args})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the plain run failed (${rc}):\n${plain}")
endif()
string(REGEX REPLACE "rumble: [^\n]*\n" "" without "${traced}")
if(NOT without STREQUAL plain)
  file(WRITE ${dir}/traced.txt "${without}")
  file(WRITE ${dir}/plain.txt "${plain}")
  message(FATAL_ERROR "the run moved with the rumble trace: see ${dir}/traced.txt and ${dir}/plain.txt")
endif()
if(NOT plain MATCHES "frames: ${FRAMES};")
  message(FATAL_ERROR "the run did not reach its frames:\n${plain}")
endif()
