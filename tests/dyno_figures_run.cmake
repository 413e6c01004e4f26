# kerbline --skip-fe --set Tweak_RunDyno=1: the dynometer runs its sequence
# on the grid and prints its figures, which agree with the car's analytic
# ones (its top speed within a tenth), keep their order (0-60 before 0-100,
# 60 ft before the quarter mile) and repeat, to within what one tick makes to
# each, when the built-in mode runs the sequence again.
set(dir ${WORK}/dyno_figures_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
include(${CMAKE_CURRENT_LIST_DIR}/kerbline_run.cmake)

# Three sequences: the third settles a tick short of the first two.
run(rc text --skip-fe --frames 5400 --set Tweak_RunDyno=1 --set Tweak_PrintVehicleConstruction=1)
if(NOT rc EQUAL 0 OR text MATCHES "PANIC")
  message(FATAL_ERROR "the dyno run failed (${rc}):\n${text}")
endif()
if(NOT text MATCHES "vehicle SAMPLECAR: top speed ([0-9]+) km/h")
  message(FATAL_ERROR "no analytic top speed printed:\n${text}")
endif()
set(analytic ${CMAKE_MATCH_1})
string(REGEX MATCHALL "dyno: top speed [^\n]*" sequences "${text}")
list(LENGTH sequences count)
if(count LESS 3)
  message(FATAL_ERROR "the dyno did not complete and repeat its sequence twice:\n${text}")
endif()
list(GET sequences 0 first)
# One figure of a line as an integer: its digits less the point (tenths or hundredths).
function(figure line label unit out)
  if(NOT line MATCHES "${label} ([0-9]+)\\.([0-9]+) ${unit}")
    message(FATAL_ERROR "no ${label} figure:\n${line}")
  endif()
  # Leading zeros off, so the digits read as decimal.
  string(REGEX REPLACE "^0+([0-9])" "\\1" digits "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
  math(EXPR digits "${digits}")
  set(${out} "${digits}" PARENT_SCOPE)
endfunction()
# Label|unit|name of each figure; the times in hundredths of a second, the rest in tenths.
set(times "0-60 mph|s|t60" "0-100 mph|s|t100" "100-0 mph|s|t100to0" "70-150 mph|s|t70to150" "60 ft|s|ft60"
    "quarter mile|s|quarter")
set(others "top speed|mph|top10" "s at|mph|quarter_mph10" "60-0 mph|m|d60to0")
# Every figure of a line, each as the variable of its name with the prefix.
function(figures line prefix)
  foreach(entry ${times} ${others})
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 label)
    list(GET entry 1 unit)
    list(GET entry 2 name)
    figure("${line}" "${label}" "${unit}" value)
    set(${prefix}${name} ${value} PARENT_SCOPE)
  endforeach()
endfunction()
figures("${first}" "")
# A repeat is not exact: the settle test runs its 3 s on the simulation clock,
# a float sum of tick steps, so it lasts 180 or 181 ticks by where in the run
# it begins, and a repeated sequence launches a tick earlier or later. Every
# figure is taken at a tick, so each may move by what one tick makes to it: a
# time by one tick (1/60 s); the 60-0 mph distance by one tick's travel at
# 60 mph; a speed by one tick's gain at the car's mean acceleration from
# 60 mph to the quarter mile, which bounds its acceleration there and at top
# speed (at full throttle it only falls with speed). Each printed figure adds
# its rounding, half its last digit, so two differ by up to one digit more.
math(EXPR span "${quarter} - ${t60}")
if(span LESS_EQUAL 0 OR quarter_mph10 LESS_EQUAL 600)
  message(FATAL_ERROR "the quarter mile does not come past 60 mph:\n${first}")
endif()
# A figure of the repeat against the first: |difference| <= numerator / denominator
# digits plus one digit of rounding, in whole numbers.
function(within name numerator denominator)
  math(EXPR diff "${${name}} - ${again_${name}}")
  if(diff LESS 0)
    math(EXPR diff "-${diff}")
  endif()
  math(EXPR lhs "${diff} * ${denominator}")
  math(EXPR rhs "${numerator} + ${denominator}")
  if(lhs GREATER rhs)
    message(FATAL_ERROR "the repeated sequence's ${name} moved by more than a tick:\n${first}\n${again}")
  endif()
endfunction()
list(LENGTH sequences count)
math(EXPR last "${count} - 1")
foreach(i RANGE 1 ${last})
  list(GET sequences ${i} again)
  figures("${again}" "again_")
  # One tick in hundredths of a second: 100 / 60.
  foreach(name t60 t100 t100to0 t70to150 ft60 quarter)
    within(${name} 100 60)
  endforeach()
  # One tick's travel at 60 mph in tenths of a metre: 10 * 60 / 2.23699 / 60 = 4.4703.
  within(d60to0 44703 10000)
  # One tick's gain in tenths of a mph: the mph per s from 60 mph to the quarter
  # mile, (quarter_mph10 - 600) / 10 over span / 100 s, times 10 / 60.
  math(EXPR gain_denominator "6 * ${span}")
  math(EXPR gain_numerator "10 * (${quarter_mph10} - 600)")
  foreach(name top10 quarter_mph10)
    within(${name} ${gain_numerator} ${gain_denominator})
  endforeach()
endforeach()
# The analytic km/h against the dyno's mph (1 mph = 1.609344 km/h), within 10 %.
math(EXPR dyno_kmh "${top10} * 1609344 / 10000000")
math(EXPR low "${analytic} * 9 / 10")
math(EXPR high "${analytic} * 11 / 10")
if(dyno_kmh LESS low OR dyno_kmh GREATER high)
  message(FATAL_ERROR "the dyno's top speed ${dyno_kmh} km/h is not in line with the analytic ${analytic} km/h:\n${first}")
endif()
if(t60 LESS_EQUAL 0 OR NOT t60 LESS t100 OR ft60 LESS_EQUAL 0 OR NOT ft60 LESS quarter)
  message(FATAL_ERROR "the dyno's times are out of order:\n${first}")
endif()
message(STATUS "analytic ${analytic} km/h, the dyno's ${dyno_kmh} km/h; ${first}")
