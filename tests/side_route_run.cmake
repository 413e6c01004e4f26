# kerbline --skip-fe on the time-attack race (1_3_1) on the track laid out
# for it (6100), whose first bend has a shortcut across its inside with the
# bend as its side route, five AI racers and the AI at the player's wheel: the
# race's stretch through the bend finds both ways, so the shortcut (number 1,
# after the infield's 0) is on the race and the bend's road is resolved as its
# side route, with no shortcut across a crosscut to pair it with; the infield
# road is still a shortcut the race does not use. Each car's roads answer
# shortcut 1 on the bend's road.
cmake_policy(SET CMP0057 NEW) # if(... IN_LIST ...)
set(dir ${WORK}/side_route_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})

execute_process(COMMAND ${KERBLINE} --no-display --save ${dir} --skip-fe --set SkipFERaceID=1_3_1 --set SkipFETrackNumber=6100
  --set SkipFENumAICars=5 --set AIControlPlayerCar=1 --frames 2400
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 400)
set(text "${out}${err}")
if(NOT rc EQUAL 0 OR text MATCHES "PANIC|refused")
  message(FATAL_ERROR "the run failed (${rc}):\n${text}")
endif()

if(NOT text MATCHES "race set-up: shortcut road [0-9]+ has number 0\n")
  message(FATAL_ERROR "the infield road is not a shortcut off the race:\n${text}")
endif()
if(NOT text MATCHES "race set-up: shortcut 1 has the side route road ([0-9]+), paired with 255\n")
  message(FATAL_ERROR "shortcut 1 has no side route, or a pair:\n${text}")
endif()
set(side ${CMAKE_MATCH_1})
string(REGEX MATCHALL "race set-up: shortcut [0-9]+ has the side route[^\n]*" routes "${text}")
list(LENGTH routes count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "not one side route:\n${routes}")
endif()

# Each of the six racers comes onto the bend's road once, answered shortcut 1.
string(REGEX MATCHALL "race: racer [0-9]+ \"[^\"]*\" is on the side route of shortcut [0-9]+ \\(road [0-9]+\\)" taken "${text}")
set(racers "")
foreach(line IN LISTS taken)
  if(NOT line MATCHES "racer ([0-9]+) \"[^\"]*\" is on the side route of shortcut 1 \\(road ${side}\\)$")
    message(FATAL_ERROR "a car on another side route than shortcut 1's road ${side}: ${line}")
  endif()
  list(APPEND racers ${CMAKE_MATCH_1})
endforeach()
list(REMOVE_DUPLICATES racers)
list(LENGTH racers onSide)
if(NOT onSide EQUAL 6)
  message(FATAL_ERROR "${onSide} of the six racers came onto the side route:\n${taken}\n${text}")
endif()

# A car that cuts across the bend's inside comes onto the shortcut's own road
# (the chord runs inside the bend's road): there the roads answer it no side
# route, so between its coming onto the shortcut and its leaving it no line
# answers it the bend's.
string(REGEX MATCHALL "race: racer [0-9]+ \"[^\"]*\" (drives shortcut [0-9]+|leaves shortcut [0-9]+|is on the side route of shortcut [0-9]+|is on no side route)" answers "${text}")
set(onCut "")
set(cutters "")
foreach(line IN LISTS answers)
  string(REGEX MATCH "racer ([0-9]+)" _ "${line}")
  set(racer ${CMAKE_MATCH_1})
  if(line MATCHES "drives shortcut ([0-9]+)$")
    if(NOT CMAKE_MATCH_1 EQUAL 1)
      message(FATAL_ERROR "a car on another shortcut than the bend's: ${line}")
    endif()
    list(APPEND onCut ${racer})
    list(APPEND cutters ${racer})
  elseif(line MATCHES "leaves shortcut")
    list(REMOVE_ITEM onCut ${racer})
  elseif(line MATCHES "is on the side route" AND racer IN_LIST onCut)
    message(FATAL_ERROR "racer ${racer} on the shortcut's road was answered its side route:\n${answers}")
  endif()
endforeach()
if(cutters STREQUAL "")
  message(FATAL_ERROR "no car came onto the shortcut's road, so nothing shows its answer there:\n${answers}")
endif()
