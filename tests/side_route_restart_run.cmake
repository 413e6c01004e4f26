# kerbline --skip-fe on the time-attack race (1_3_1) on the track laid out for
# it (6100), whose first bend has a shortcut with the bend as its side route,
# six cars with the AI at the player's wheel, its pad script
# (scenes/pad/side_route_restart.pad) pausing while the field is in the first bend and restarting the race. The
# bend is the side route of the shortcut across its inside: each car on it is
# answered that shortcut, and once past it no side route. The restarted race
# is measured again at its new start, which resets the shortcut data and
# resolves the side route afresh: after the restart each car is answered the
# shortcut again when it comes to the bend, and none once past it, with no
# answer of none first for a car the pause left on the bend.
cmake_policy(SET CMP0054 NEW) # quoted words in if() are words, not variables
set(dir ${WORK}/side_route_restart_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${KERBLINE} --no-display --save ${dir} --skip-fe --set SkipFERaceID=1_3_1 --set SkipFETrackNumber=6100
  --set SkipFENumAICars=5 --set AIControlPlayerCar=1 --pad-script ${PAD} --frames 3400
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 400)
set(text "${out}${err}")
if(NOT rc EQUAL 0 OR text MATCHES "PANIC|refused")
  message(FATAL_ERROR "the run failed (${rc}):\n${text}")
endif()

string(REGEX MATCHALL "race set-up: shortcut [0-9]+ has the side route[^\n]*" routes "${text}")
list(LENGTH routes count)
if(NOT count EQUAL 1 OR NOT routes MATCHES "^race set-up: shortcut 1 has the side route road ([0-9]+), paired with 255$")
  message(FATAL_ERROR "not the one side route, of shortcut 1:\n${routes}")
endif()
set(road ${CMAKE_MATCH_1})

set(restart "race status: the race starts over from its grid\n")
string(FIND "${text}" "${restart}" at)
string(FIND "${text}" "${restart}" last REVERSE)
if(at LESS 0 OR NOT at EQUAL last)
  message(FATAL_ERROR "the race did not start over once:\n${text}")
endif()
string(SUBSTRING "${text}" 0 ${at} before)
string(SUBSTRING "${text}" ${at} -1 after)

set(answer "race: racer ([0-9]+) \"[^\"]*\" is on (the side route of shortcut [0-9]+ \\(road [0-9]+\\)|no side route) at ([0-9.]+) s")
set(onSide "the side route of shortcut 1 (road ${road})")
# Each racer's answers in a part of the run, in order: "side" or "none".
function(answers part racer outvar)
  string(REGEX MATCHALL "race: racer ${racer} \"[^\"]*\" is on [^\n]*" lines "${part}")
  set(list "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^${answer}$")
      message(FATAL_ERROR "an answer out of form: ${line}")
    endif()
    if(CMAKE_MATCH_2 STREQUAL "no side route")
      list(APPEND list none)
    elseif(CMAKE_MATCH_2 STREQUAL onSide)
      list(APPEND list side)
    else()
      message(FATAL_ERROR "a car answered another side route than shortcut 1's road ${road}: ${line}")
    endif()
  endforeach()
  set(${outvar} "${list}" PARENT_SCOPE)
endfunction()

set(leftOnBend 0)
foreach(racer RANGE 5)
  answers("${before}" ${racer} was)
  answers("${after}" ${racer} again)
  list(LENGTH was n)
  if(n GREATER 0)
    list(GET was -1 lastBefore)
    if(lastBefore STREQUAL "side")
      math(EXPR leftOnBend "${leftOnBend} + 1")
    endif()
  endif()
  list(LENGTH again n)
  if(n LESS 2)
    message(FATAL_ERROR "racer ${racer} was not answered on the bend and past it after the restart: ${again}\n${after}")
  endif()
  list(GET again 0 first)
  list(GET again -1 final)
  if(NOT first STREQUAL "side")
    message(FATAL_ERROR "racer ${racer}'s first answer after the restart is not the side route (${again}):\n${after}")
  endif()
  if(NOT final STREQUAL "none")
    message(FATAL_ERROR "racer ${racer} past the bend is still answered its side route (${again}):\n${after}")
  endif()
endforeach()
# Without a car left on the bend by the pause the restart would have nothing to reset.
if(leftOnBend LESS 1)
  message(FATAL_ERROR "no car was on the side route when the race restarted:\n${before}")
endif()
message(STATUS "${leftOnBend} car(s) on the side route at the restart")
