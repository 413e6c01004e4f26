# The sample drift race driven from a pad script as a player who drifts
# drives it, five computer drivers on the grid: flat out, into each bend a
# steer and hand-brake flick that breaks the rear loose, then the slide held
# on the throttle and the counter-steer through the bend. Its slides, as the
# drift trace files them, are long ones, and at the player's finish the score
# it shows beats every computer driver's made-up score, on the scale those are
# drawn on: the slides' own points read at most the full 3,000, the one-off
# bonuses on top (250 each, multiplied with their chain: a chain held past
# 15 s, the race's first drift entered above 75 mph). A driver who only
# wobbles (the AI at the player's wheel) reads far below the field.
#   SCRIPT the pad script     FRAMES frames to run (just past the player's finish)
#   LAPS   the laps           MIN_SLIDE_S a slide held this long in each bend
cmake_policy(SET CMP0054 NEW) # quoted words are words, never variables
set(dir ${WORK}/drift_driven)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${KERBLINE} --no-display --save ${dir} --skip-fe --set SkipFERaceID=1_6_1
                --set SkipFENumAICars=5 --pad-script ${SCRIPT} --trace-rumble --frames ${FRAMES}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 800)
# The feedback lines and the drift score's updates of every frame are not what is
# checked: only the rest is kept.
string(REGEX REPLACE "(rumble|drift update): [^\n]*\n" "" text "${out}${err}")
file(WRITE ${dir}/race.log "${text}")
if(NOT rc EQUAL 0 OR text MATCHES "PANIC|refused|no car|sample pack:")
  message(FATAL_ERROR "the run failed (${rc}):\n${text}")
endif()
if(text MATCHES "race script: out of the race in ")
  message(FATAL_ERROR "the player's car was put out of the race:\n${text}")
endif()
if(NOT text MATCHES "race script: go\n.*race script: racing, ${LAPS} lap\\(s\\)\n.*race script: finished in [0-9.]+ s\n")
  message(FATAL_ERROR "the driven car did not finish its ${LAPS} lap(s) in ${FRAMES} frames:\n${text}")
endif()
# Real slides: in each bend of each lap (two bends a lap) a chain held at
# least MIN_SLIDE_S. A chain held past 15 s brought the long-drift bonus.
string(REGEX MATCHALL "drift chain: lap [0-9]+, section [0-9]+: [0-9]+\\.[0-9]+ s, [^\n]* x [0-9]+\\.[0-9] = " chains "${text}")
set(long 0)
set(bonus 250) # the entry-speed bonus, at most once a race
foreach(chain ${chains})
  string(REGEX MATCH ": ([0-9]+)\\.[0-9]+ s, .* x ([0-9]+)\\.[0-9] = $" _ "${chain}")
  if(NOT CMAKE_MATCH_1 LESS MIN_SLIDE_S)
    math(EXPR long "${long} + 1")
  endif()
  if(CMAKE_MATCH_1 GREATER_EQUAL 15)
    math(EXPR bonus "${bonus} + 250 * ${CMAKE_MATCH_2}")
  endif()
endforeach()
math(EXPR bends "${LAPS} * 2")
if(long LESS bends)
  message(FATAL_ERROR "${long} slide(s) held ${MIN_SLIDE_S} s or longer, not one in each of the ${bends} bends:\n${text}")
endif()
# The score as the finish files it and as the results show it: one number.
if(NOT text MATCHES "drift score: [0-9]+ chain\\(s\\), [0-9]+ bonus point\\(s\\), total [0-9]+ point\\(s\\), shown ([0-9]+) of a section maximum of [0-9]+\n")
  message(FATAL_ERROR "the finish filed no drift score:\n${text}")
endif()
set(shown ${CMAKE_MATCH_1})
if(NOT text MATCHES "results: [1-6]\\. Player, finished \\(0x[0-9a-f]+\\), [^\n]*, points ([0-9]+)\n")
  message(FATAL_ERROR "the results show no finished player with points:\n${text}")
endif()
if(NOT CMAKE_MATCH_1 EQUAL shown)
  message(FATAL_ERROR "the results show ${CMAKE_MATCH_1} points where the drift score filed ${shown}:\n${text}")
endif()
# The computer drivers' made-up scores, given at the player's finish.
# Only the lines' ends are taken: their car levels hold a ';', a list's separator.
string(REGEX MATCHALL "class ratings [0-9.]+, [0-9.]+\\), points [0-9]+\n" field "${text}")
list(LENGTH field n)
if(NOT n EQUAL 5)
  message(FATAL_ERROR "not five made-up drift scores:\n${text}")
endif()
set(highest 0)
foreach(line ${field})
  string(REGEX MATCH "points ([0-9]+)\n$" _ "${line}")
  if(CMAKE_MATCH_1 GREATER highest)
    set(highest ${CMAKE_MATCH_1})
  endif()
endforeach()
math(EXPR most "3000 + ${bonus}")
if(NOT shown GREATER highest OR shown GREATER most)
  message(FATAL_ERROR "the driven drift shows ${shown}, not above the field's best made-up ${highest} and at most "
                      "3,000 and its bonuses' ${bonus}:\n${text}")
endif()
message(STATUS "the driven drift shows ${shown} (bonuses ${bonus}; the field's best made-up score ${highest})")
