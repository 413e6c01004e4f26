# kerbline on the scripted grip race with five computer drivers and the AI
# at the wheel of the player's car: the race's preparation puts the player and
# five computer opponents from the sample pool on the six grid places before
# the countdown, and at the exit the results table lists all six racers.
# The run is the grip discipline's (discipline_race_run.cmake, a ctest fixture
# run first), read from the log it keeps: the same race need not run twice.
#   LOG  that run's output
if(NOT EXISTS ${LOG})
  message(FATAL_ERROR "no log of the grip race's run: ${LOG}")
endif()
file(READ ${LOG} text)
if(text MATCHES "PANIC|refused|no car")
  message(FATAL_ERROR "the run failed:\n${text}")
endif()
if(NOT text MATCHES "race preparation: 6 opponent\\(s\\), 6 racer\\(s\\)\n")
  message(FATAL_ERROR "the field is not six:\n${text}")
endif()
# Each place once, before the countdown: the player first, then five computer drivers.
string(FIND "${text}" "hud: 3\n" countdown)
foreach(place 0 1 2 3 4 5)
  string(REGEX MATCH "race grid: place ${place}: racer ${place} \"([^\"]*)\" at [^\n]*\n" line "${text}")
  string(FIND "${text}" "race grid: place ${place}:" at)
  if(line STREQUAL "" OR countdown LESS 0 OR NOT at LESS countdown)
    message(FATAL_ERROR "place ${place} not filled before the countdown:\n${text}")
  endif()
  if(place EQUAL 0 AND NOT CMAKE_MATCH_1 STREQUAL "Player")
    message(FATAL_ERROR "the player is not on place 0: ${line}")
  endif()
  if(place GREATER 0 AND NOT CMAKE_MATCH_1 MATCHES "^(Ace|Blaze|Cobra|Dart|Echo)$")
    message(FATAL_ERROR "place ${place} is not a sample computer driver: ${line}")
  endif()
endforeach()
string(REGEX MATCHALL "results: [1-6]\\. [^\n]*\n" rows "${text}")
list(LENGTH rows n)
if(NOT n EQUAL 6 OR NOT text MATCHES "results: [1-6]\\. Player, finished")
  message(FATAL_ERROR "the results do not list the six racers:\n${rows}\n${text}")
endif()
