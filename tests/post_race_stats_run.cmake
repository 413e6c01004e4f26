# The post-race statistics page of every ranked racer on the sample disc with
# five computer drivers and the AI driving the player's car: the data layer's
# statistics command gives each racer the rows of the race's type, labelled
# with the disc's texts, and the race time it shows is the race status's (the
# results line of that racer).
# The race is the development race's field run, shared with the tests of that
# run (kl_shared_run development_race_field): its output is read from RUN.
# -DRUN=dir
if(NOT EXISTS ${RUN}/status)
  message(FATAL_ERROR "${RUN}: the shared run is missing (its fixture makes it)")
endif()
file(READ ${RUN}/run.log text)
file(READ ${RUN}/status rc)
if(NOT rc EQUAL 0 OR text MATCHES "PANIC|refused")
  message(FATAL_ERROR "the run failed (${rc}):\n${text}")
endif()
# The rows' labels are the disc's English texts, not the missing-text marker.
if(text MATCHES "results: statistics of [^\n]*[:;] \\?\\?\\? = ")
  message(FATAL_ERROR "a statistics label without a text:\n${text}")
endif()
if(NOT text MATCHES "results: statistics of 1\\. [^\n]*: (RACE|TOTAL) TIME = [^\n]*; TOP SPEED = ")
  message(FATAL_ERROR "the statistics rows do not read their labels' texts:\n${text}")
endif()
foreach(rank 1 2 3 4 5 6)
  # The first row: the race time as the timer prints it (m:ss and hundredths).
  if(NOT text MATCHES "results: statistics of ${rank}\\. [^\n]*: [^\n=]* = ([0-9]+):([0-9][0-9])[,.]([0-9][0-9]);[^\n]*; [^\n=]* = [0-9]+ [^\n]*\n")
    message(FATAL_ERROR "no statistics rows for rank ${rank}:\n${text}")
  endif()
  math(EXPR shown "${CMAKE_MATCH_1} * 6000 + ${CMAKE_MATCH_2} * 100 + 1${CMAKE_MATCH_3} - 100")
  # Every finisher drove: its average speed is shown, above nothing and at most its top speed.
  if(text MATCHES "results: statistics of ${rank}\\. [^\n]*TOP SPEED = ([0-9]+) [^\n]*AVERAGE SPEED = ([0-9]+) ")
    if(CMAKE_MATCH_2 EQUAL 0 OR CMAKE_MATCH_2 GREATER CMAKE_MATCH_1)
      message(FATAL_ERROR "rank ${rank}: average speed ${CMAKE_MATCH_2} against top speed ${CMAKE_MATCH_1}")
    endif()
  else()
    message(FATAL_ERROR "rank ${rank}: no average speed row:\n${text}")
  endif()
  if(NOT text MATCHES "results: ${rank}\\. [^\n]*, race ([0-9]+)\\.([0-9][0-9]) s")
    message(FATAL_ERROR "no results line for rank ${rank}:\n${text}")
  endif()
  math(EXPR status "${CMAKE_MATCH_1} * 100 + 1${CMAKE_MATCH_2} - 100")
  math(EXPR apart "${shown} - ${status}")
  if(apart GREATER 1 OR apart LESS -1)
    message(FATAL_ERROR "rank ${rank}: the statistics page shows ${shown} hundredths, the race status ${status}")
  endif()
endforeach()
