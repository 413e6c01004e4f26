# kerbline --skip-fe on the grip race with two AI racers: when the race
# starts (as its countdown begins), every racer's first and later lap of the
# 2,000 m circuit are estimated and printed, one line each, before the count;
# the standing start makes the first lap the slower.
set(dir ${WORK}/lap_estimate_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})

include(${CMAKE_CURRENT_LIST_DIR}/kerbline_run.cmake)

run(rc text --skip-fe --set SkipFERaceID=1_1_1 --set SkipFENumAICars=2 --frames 900)
if(NOT rc EQUAL 0 OR text MATCHES "PANIC|refused|lap estimate:")
  message(FATAL_ERROR "the run failed (${rc}):\n${text}")
endif()
if(NOT text MATCHES "(race set-up: racer [0-9]+ [^\n]*\n)+script: race script: countdown")
  message(FATAL_ERROR "no lap estimates before the countdown:\n${text}")
endif()
string(REGEX MATCHALL "race set-up: racer [0-9]+ \"[^\"\n]*\" estimated first lap [0-9.]+ s, later lap [0-9.]+ s\n"
       lines "${text}")
list(LENGTH lines n)
if(NOT n EQUAL 3)
  message(FATAL_ERROR "not one estimate for each of the 3 racers:\n${lines}")
endif()
set(k 0)
foreach(line ${lines})
  string(REGEX MATCH "racer ([0-9]+) .*first lap ([0-9]+)\\.([0-9]) s, later lap ([0-9]+)\\.([0-9]) s" m "${line}")
  math(EXPR first "${CMAKE_MATCH_2} * 10 + ${CMAKE_MATCH_3}")
  math(EXPR later "${CMAKE_MATCH_4} * 10 + ${CMAKE_MATCH_5}")
  if(NOT CMAKE_MATCH_1 EQUAL k)
    message(FATAL_ERROR "the racers are not printed in grid order:\n${lines}")
  endif()
  # 2,000 m between 20 and 60 m/s on average.
  if(later LESS 333 OR later GREATER 1000 OR NOT first GREATER later)
    message(FATAL_ERROR "racer ${k}'s estimate is not a standing lap then a faster one round 2,000 m:\n${line}")
  endif()
  math(EXPR k "${k} + 1")
endforeach()
