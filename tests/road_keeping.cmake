# check_road_keeping(TEXT COUNT MARGIN_CM [MAX_OFF_S]): the run's road-keeping
# reports (one per AI-driven car, printed as the car goes at the end of the
# run; each car is measured over its race, until it has driven the race's
# laps) number COUNT, and in each the most the navigator found the car off its
# band is at most its half width + MARGIN_CM (an empty margin only prints them).
# A margin of 40 is the band's inset: the car's body no further out than the
# road's edge. With MAX_OFF_S, no car's body stays past the road's edge longer
# than that many seconds at a stretch: it comes back to the road. A car that
# was found stuck and backed out (pushed over the edge against a wall) may take
# 4.5 s longer: the stuck watch finds it within two of its 1.5 s windows and
# the forced reverse lasts 1.5 s. Each report ends with when the car was worst
# off and how long after its last contact, printed with the report.
# pushed_by_contact(LINE CONTACT_S OUT): OUT is 1 when the report LINE tells
# a contact at most CONTACT_S seconds before the moment it names, else 0.
function(pushed_by_contact line contact_s out)
  set(pushed 0)
  if(line MATCHES "([0-9]+)\\.([0-9]) s after its last contact")
    math(EXPR after_ds "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
    math(EXPR window_ds "${contact_s} * 10")
    if(NOT after_ds GREATER window_ds)
      set(pushed 1)
    endif()
  endif()
  set(${out} ${pushed} PARENT_SCOPE)
endfunction()

# off_road_limit_cs(TEXT LINE MAX_OFF_S OUT): how long (in 1/100 s) the car
# LINE reports on may stay past the road's edge: MAX_OFF_S, and 4.5 s more
# for a car the run found stuck and backed out.
function(off_road_limit_cs text line max_off_s out)
  math(EXPR limit_cs "${max_off_s} * 100")
  # The player's car is car 00000001.
  set(id 00000001)
  if(line MATCHES "^AI racer, car ([0-9a-f]+)")
    set(id ${CMAKE_MATCH_1})
  endif()
  if(text MATCHES "AI car ${id}: stuck at [^\n]*, backing out")
    math(EXPR limit_cs "${limit_cs} + 450")
  endif()
  set(${out} ${limit_cs} PARENT_SCOPE)
endfunction()

# With CONTACT_S, a car whose worst moment came at most that many seconds
# after a contact may be further off: the pack pushed it there.
function(check_road_keeping text count margin_cm)
  set(max_off_s "${ARGV3}")
  set(contact_s "${ARGV4}")
  string(REGEX MATCHALL "(AI racer, car [0-9a-f]+|AI-driven player car): [0-9.]+ s driven, most off the road -?[0-9.]+ m with a half width of [0-9.]+ m, longest off the road [0-9.]+ s[^\n]*"
         reports "${text}")
  list(LENGTH reports n)
  if(NOT n EQUAL count)
    message(FATAL_ERROR "${n} of ${count} AI-driven cars reported their road keeping:\n${text}")
  endif()
  foreach(r ${reports})
    string(REGEX MATCH "most off the road (-?[0-9]+)\\.([0-9][0-9]) m with a half width of ([0-9]+)\\.([0-9][0-9]) m, longest off the road ([0-9]+)\\.([0-9][0-9]) s" _ "${r}")
    set(off_cm "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
    set(half_cm "${CMAKE_MATCH_3}${CMAKE_MATCH_4}")
    set(longest_cs "${CMAKE_MATCH_5}${CMAKE_MATCH_6}")
    if(NOT margin_cm STREQUAL "")
      math(EXPR limit_cm "${half_cm} + ${margin_cm}")
      set(pushed 0)
      if(NOT contact_s STREQUAL "")
        pushed_by_contact("${r}" ${contact_s} pushed)
      endif()
      if(off_cm GREATER limit_cm AND NOT pushed)
        message(FATAL_ERROR "a car left the road: ${r}")
      endif()
    endif()
    if(NOT max_off_s STREQUAL "")
      off_road_limit_cs("${text}" "${r}" ${max_off_s} limit_cs)
      if(longest_cs GREATER limit_cs)
        message(FATAL_ERROR "a car stayed off the road more than ${max_off_s} s: ${r}")
      endif()
    endif()
    message(STATUS "${r}")
  endforeach()
endfunction()

# check_development_race_replay(text frames): replays ${dir}/race.jlg through
# the caller's run_long(rc text ARGS...) and fails unless the replay runs to
# its end after FRAMES frames with no checksum difference, in the captured
# run's final state, telling the same development-race lines as TEXT did.
function(check_development_race_replay text frames)
  string(REGEX MATCHALL "development race: [^\n]*" told "${text}")
  string(REGEX MATCH "frames: [0-9]+; (wall|virtual)-clock time: [^\n]*" captured "${text}")
  run_long(rc replay --replay ${dir}/race.jlg)
  string(REGEX MATCHALL "development race: [^\n]*" retold "${replay}")
  string(REGEX MATCH "frames: [0-9]+; (wall|virtual)-clock time: [^\n]*" replayed "${replay}")
  if(NOT rc EQUAL 0 OR NOT replay MATCHES "replay: ran to its end after ${frames} frames" OR replay MATCHES "checksum differs"
     OR NOT replayed STREQUAL captured OR NOT retold STREQUAL told)
    message(FATAL_ERROR "the replay drifted (${rc}):\n captured: ${captured}\n${replay}")
  endif()
endfunction()


# check_off_road_stretches(TEXT MAX_OFF_S CONTACT_S): every stretch a car's
# body spent past the road's edge (the lines each AI-driven car prints as the
# stretch ends) lasts at most MAX_OFF_S seconds, unless a contact with another
# car or a prop came at most CONTACT_S seconds before it began: the pack may
# push a car off, but a car must not start or drive there by itself. A car
# found stuck and backed out gets the 4.5 s check_road_keeping gives it.
function(check_off_road_stretches text max_off_s contact_s)
  string(REGEX MATCHALL "(AI racer, car [0-9a-f]+|AI-driven player car): past the road's edge from [0-9.]+ s for [0-9.]+ s[^\n]*"
         stretches "${text}")
  foreach(s ${stretches})
    string(REGEX MATCH "for ([0-9]+)\\.([0-9][0-9]) s" _ "${s}")
    set(length_cs "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
    math(EXPR length_cs "${length_cs} + 0")
    off_road_limit_cs("${text}" "${s}" ${max_off_s} limit_cs)
    pushed_by_contact("${s}" ${contact_s} pushed)
    if(length_cs GREATER limit_cs AND NOT pushed)
      message(FATAL_ERROR "a car's body stayed past the road's edge more than ${max_off_s} s: ${s}")
    endif()
    message(STATUS "${s}")
  endforeach()
endfunction()
