# check_road_keeping(TEXT COUNT MARGIN_CM): the run's road-keeping reports
# (one per AI-driven car, printed as the car goes at the end of the run)
# number COUNT, and in each the most the navigator found the car off its band
# is at most its half width + MARGIN_CM (an empty margin only prints them).
# A margin of 40 is the band's inset: the car's body no further out than the
# road's edge.
function(check_road_keeping text count margin_cm)
  string(REGEX MATCHALL "(AI racer, car [0-9a-f]+|AI-driven player car): [0-9.]+ s driven, most off the road -?[0-9.]+ m with a half width of [0-9.]+ m"
         reports "${text}")
  list(LENGTH reports n)
  if(NOT n EQUAL count)
    message(FATAL_ERROR "${n} of ${count} AI-driven cars reported their road keeping:\n${text}")
  endif()
  foreach(r ${reports})
    string(REGEX MATCH "most off the road (-?[0-9]+)\\.([0-9][0-9]) m with a half width of ([0-9]+)\\.([0-9][0-9]) m" _ "${r}")
    set(off_cm "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
    set(half_cm "${CMAKE_MATCH_3}${CMAKE_MATCH_4}")
    if(NOT margin_cm STREQUAL "")
      math(EXPR limit_cm "${half_cm} + ${margin_cm}")
      if(off_cm GREATER limit_cm)
        message(FATAL_ERROR "a car left the road: ${r}")
      endif()
    endif()
    message(STATUS "${r}")
  endforeach()
endfunction()
