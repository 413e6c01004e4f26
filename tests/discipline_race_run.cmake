# One discipline of the sample disc run by its script in kerbline, five
# computer drivers on the grid and the AI at the wheel of the player's car:
# the countdown, the laps or the run, the finish and the post-race flow, and
# at the exit the results table with all six racers in rank order, each with
# its finish reason. A capture of the run replays in step to its end (the
# per-frame checksums take in the race status and the script pool).
#   RACE   the race's id          LAPS   the laps the player drives (1 for a run)
#   FRAMES frames to run          ORDER  the rule the rows are ranked by:
#            "race" or "lap": race times or best laps rise with the rank (a
#            racer without one after those with one); "points", "traps" or
#            "wheelie": points, summed trap speeds or wheelie distances fall
#            with the rank; "" no rule checked. Under every rule a racer whose
#            race was ended by force ("out") ranks after all the others.
#   EXPECT further lines, in order, after the go (a list of regular expressions)
#   PLAYER_SCORES under "points", 0 where the AI at the player's wheel is not
#            expected to score (default 1)
#   TRACK  the track the race is laid out for, when not the development one
cmake_policy(SET CMP0054 NEW) # quoted words are words, never variables
include(${CMAKE_CURRENT_LIST_DIR}/road_keeping.cmake)
set(dir ${WORK}/discipline_${RACE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
set(run_args --no-display --save ${dir} --skip-fe --set SkipFERaceID=${RACE} --set SkipFENumAICars=5
    --set AIControlPlayerCar=1)
if(TRACK)
  list(APPEND run_args --set SkipFETrackNumber=${TRACK})
endif()
execute_process(COMMAND ${KERBLINE} ${run_args} --capture ${dir}/race.jlg --frames ${FRAMES}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 800)
set(text "${out}${err}")
# Kept for the tests that check other things of the same run (race_grid_run.cmake).
file(WRITE ${dir}/race.log "${text}")
if(NOT rc EQUAL 0 OR text MATCHES "PANIC|refused|no car|sample pack:")
  message(FATAL_ERROR "the run failed (${rc}):\n${text}")
endif()
# The go starts the racing; what the go itself does (the player's first goal
# marked) may come before the script says so, so the further lines are
# looked for from the go on.
if(NOT text MATCHES "race script: go\n.*race script: racing, ${LAPS} lap\\(s\\)\n")
  message(FATAL_ERROR "no \"race script: racing, ${LAPS} lap(s)\" after the go:\n${text}")
endif()
set(lines "race script: event ${RACE} enters initial\n" "race preparation: 6 opponent\\(s\\), 6 racer\\(s\\)\n"
    "hud: 3\n" "hud: 2\n" "hud: 1\n" "race script: go\n")
list(APPEND lines ${EXPECT})
# A player's car put out of the race (wrecked in the field's contacts) ends
# the race where it stopped, its row among the racers ended by force.
set(player_out 0)
if(text MATCHES "race script: out of the race in ")
  set(player_out 1)
  list(APPEND lines "race script: out of the race in [0-9.]+ s\n" "race script: post-race\n" "results: screen 3\n")
else()
  foreach(lap RANGE 1 ${LAPS})
    if(lap LESS LAPS)
      list(APPEND lines "race script: lap ${lap} in [0-9.]+ s\n")
    endif()
  endforeach()
  # The finish handler speaks before the last lap's message is heard.
  list(APPEND lines "race script: finished in [0-9.]+ s\n" "race script: lap ${LAPS} in [0-9.]+ s\n"
       "race script: post-race\n" "results: screen 3\n")
endif()
set(rest "${text}")
foreach(line ${lines})
  string(REGEX MATCH "${line}.*" tail "${rest}")
  if(tail STREQUAL "")
    message(FATAL_ERROR "no \"${line}\" in its place:\n${text}")
  endif()
  set(rest "${tail}")
endforeach()
# Six rows, ranks 1 to 6 in order, every racer over with a reason of its own.
string(REGEX MATCHALL "results: [0-9]+\\. [^\n]*\n" rows "${rest}")
list(LENGTH rows n)
if(NOT n EQUAL 6)
  message(FATAL_ERROR "the results do not list six racers:\n${rows}\n${text}")
endif()
# Each rule: its ORDER word, its name in the table's header, the name of the
# value its rows show beyond the times ("-": none).
set(rules "race|race time|-" "lap|best lap|-" "points|points|points" "traps|trap speeds|trap speeds"
    "wheelie|wheelie distance|wheelie")
set(rule_name "")
set(score_name "")
foreach(rule ${rules})
  string(REPLACE "|" ";" fields "${rule}")
  list(GET fields 0 key)
  if(key STREQUAL ORDER)
    list(GET fields 1 rule_name)
    list(GET fields 2 score_name)
    if(score_name STREQUAL "-")
      set(score_name "")
    endif()
  endif()
endforeach()
if(NOT ORDER STREQUAL "" AND NOT rest MATCHES "results: ranked by ${rule_name}\n")
  message(FATAL_ERROR "the table is not ranked by ${rule_name}:\n${rest}")
endif()
set(rank 0)
set(previous "")
set(untimed 0)
set(forced 0)
set(player 0)
foreach(row ${rows})
  math(EXPR rank "${rank} + 1")
  if(NOT row MATCHES "^results: ${rank}\\. ([^,]+), (finished|done|out) \\(0x[0-9a-f]+\\), race (-?[0-9.]+) s, best lap (-?[0-9.]+) s(, ([a-z ]+) (-?[0-9.]+)( km/h| m)?)?\n$")
    message(FATAL_ERROR "row ${rank} is out of place or has no finish reason: ${row}\n${rows}")
  endif()
  if(CMAKE_MATCH_1 STREQUAL "Player")
    math(EXPR player "${player} + 1")
    if(player_out AND NOT CMAKE_MATCH_2 STREQUAL "out")
      message(FATAL_ERROR "the player was put out of the race but its row says otherwise: ${row}\n${rows}")
    endif()
  endif()
  if(NOT score_name STREQUAL "" AND NOT CMAKE_MATCH_6 STREQUAL score_name)
    message(FATAL_ERROR "row ${rank} does not show its ${score_name}: ${row}\n${rows}")
  endif()
  set(value "")
  set(rising 1)
  if(ORDER STREQUAL "race")
    set(value ${CMAKE_MATCH_3})
  elseif(ORDER STREQUAL "lap")
    set(value ${CMAKE_MATCH_4})
  elseif(NOT score_name STREQUAL "")
    set(value ${CMAKE_MATCH_7})
    set(rising 0)
  endif()
  if(CMAKE_MATCH_2 STREQUAL "out")
    # Ranked among themselves by how far they got, which the row does not show.
    set(forced 1)
  elseif(forced)
    message(FATAL_ERROR "row ${rank} ranks after a racer whose race was ended by force:\n${rows}")
  elseif(NOT value STREQUAL "" AND rising)
    # A racer without the time (no finish, no lap) ranks after every racer with one.
    if((ORDER STREQUAL "race" AND NOT CMAKE_MATCH_2 STREQUAL "finished") OR value LESS 0
       OR (ORDER STREQUAL "lap" AND NOT value GREATER 0))
      set(untimed 1)
    elseif(untimed OR (NOT previous STREQUAL "" AND value LESS previous))
      message(FATAL_ERROR "row ${rank} is ranked against the ${ORDER} times:\n${rows}")
    else()
      set(previous ${value})
    endif()
  elseif(NOT value STREQUAL "")
    if(NOT previous STREQUAL "" AND value GREATER previous)
      message(FATAL_ERROR "row ${rank} is ranked against the ${score_name}:\n${rows}")
    endif()
    set(previous ${value})
  endif()
endforeach()
if(NOT player EQUAL 1)
  message(FATAL_ERROR "the player is not in the results once:\n${rows}")
endif()
# Where points rank the field, the player's car scores some sector points.
# A drift race is the exception: no driver style selects the drift
# controller, so the AI at the player's wheel drives it as a grip race and
# any points would come only from a slide it fell into; a drift driven by a
# player is held to the field's scale by its own pad-script run.
if(NOT DEFINED PLAYER_SCORES)
  set(PLAYER_SCORES 1)
endif()
if(ORDER STREQUAL "points" AND PLAYER_SCORES AND NOT rows MATCHES "results: [1-6]\\. Player, [^\n]*, points [1-9][0-9]*\n")
  message(FATAL_ERROR "the player scored no points:\n${rows}")
endif()
# The post-race statistics read the field: in a sector race someone holds a
# sector, in a top-speed race someone was fastest at a checkpoint.
if(text MATCHES "SECTORS CLAIMED = " AND NOT text MATCHES "results: statistics of [^\n]*; SECTORS CLAIMED = [1-9]")
  message(FATAL_ERROR "no racer claimed a sector:\n${text}")
endif()
if(ORDER STREQUAL "traps"
   AND NOT text MATCHES "results: statistics of [^\n]*; CHECKPOINTS WON = [1-9][0-9]*; TOP CHECKPOINT SPEED = [1-9][0-9]* KM/H")
  message(FATAL_ERROR "no racer won a checkpoint with its speed:\n${text}")
endif()
# In the wheelie run the player's car, the AI at its wheel, lifts its front
# wheels off the strip: its distance is its own, not made up for it.
if(ORDER STREQUAL "wheelie"
   AND NOT rows MATCHES "results: [1-6]\\. Player, [^\n]*, wheelie ([1-9][0-9]*\\.[0-9]+|0\\.[0-9]*[1-9][0-9]*) m\n")
  message(FATAL_ERROR "the player's car did not wheelie:\n${rows}")
endif()
# Every AI-driven car (the five computer drivers and the player's) reports its
# road keeping; from the grid on, none drives past the road's edge for more
# than 2 s unless the pack pushed it there (a contact up to 20 s before: a
# car shoved near the edge may come to rest past it some seconds later, where
# it stays).
check_road_keeping("${text}" 6 "")
check_off_road_stretches("${text}" 2 20)
# Every computer driver races: a racer given a made-up result (at its own
# finish or at the player's) has more than a tenth of the race behind it,
# where its made-up time would come from its pace. A field parked on the grid
# would have its results made up at 0 %.
string(REGEX MATCHALL "race result: \"[^\"]+\" made up at [0-9]+\\.[0-9][0-9] % of the race" made_up_at "${text}")
foreach(line ${made_up_at})
  string(REGEX MATCH "made up at ([0-9]+)\\.[0-9][0-9] %" _ "${line}")
  if(CMAKE_MATCH_1 LESS 10)
    message(FATAL_ERROR "a computer driver did not race: ${line}\n${text}")
  endif()
endforeach()
# In a race ranked by time every racer's time comes from its own pace: at
# most 1.35 x the laps x its best lap, whether it drove to the line or was
# given a time at the player's finish. A made-up time grows from the racer's
# completion, which a navigator of its own checks: the distance short of the
# line the completion implies is within 20 m of the one by the road (in the
# two-lap races a car 100 m short has more than 97 % behind it).
function(to_centi value out)
  string(REGEX MATCH "^(-?[0-9]+)\\.([0-9][0-9])" _ "${value}")
  math(EXPR centi "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
  set(${out} ${centi} PARENT_SCOPE)
endfunction()
if(ORDER STREQUAL "race" OR ORDER STREQUAL "lap")
  if(NOT text MATCHES "race set-up: [0-9]+ stretches, [^\n]*, race ([0-9]+\\.[0-9]) m")
    message(FATAL_ERROR "the run does not tell the race's length:\n${text}")
  endif()
  string(REPLACE "." "" length_dm "${CMAKE_MATCH_1}")
  string(REGEX MATCHALL "race result: [^\n]*\n" made_up "${text}")
  foreach(line ${rows} ${made_up})
    if(line MATCHES "race (-?[0-9]+\\.[0-9][0-9]) s, best lap (-?[0-9]+\\.[0-9][0-9]) s")
      set(race_s ${CMAKE_MATCH_1})
      to_centi(${CMAKE_MATCH_2} best_cs)
      to_centi(${race_s} race_cs)
      math(EXPR limit_cs "${best_cs} * ${LAPS} * 135 / 100")
      if(best_cs GREATER 0 AND race_cs GREATER limit_cs)
        message(FATAL_ERROR "a race time beyond 1.35 x ${LAPS} x the best lap: ${line}\n${rows}\n${made_up}")
      endif()
    endif()
    if(line MATCHES "made up at ([0-9]+\\.[0-9][0-9]) % of the race, ([0-9]+)\\.([0-9]) m short")
      to_centi(${CMAKE_MATCH_1} pct_cp)
      set(short_dm "${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
      math(EXPR implied_dm "(10000 - ${pct_cp}) * ${length_dm} / 10000 - ${short_dm}")
      if(implied_dm GREATER 200 OR implied_dm LESS -200)
        message(FATAL_ERROR "a racer's completion is not where its car is: ${line}")
      endif()
    endif()
  endforeach()
endif()
string(REGEX MATCH "frames: [0-9]+; (wall|virtual)-clock time: [^\n]*" captured "${text}")

execute_process(COMMAND ${KERBLINE} ${run_args} --replay ${dir}/race.jlg
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 800)
set(text "${out}${err}")
string(REGEX MATCH "frames: [0-9]+; (wall|virtual)-clock time: [^\n]*" replayed "${text}")
string(REGEX MATCHALL "results: [0-9]+\\. [^\n]*\n" replayed_rows "${text}")
if(NOT rc EQUAL 0 OR NOT text MATCHES "replay: ran to its end after ${FRAMES} frames" OR text MATCHES "checksum differs"
   OR NOT replayed STREQUAL captured OR NOT replayed_rows STREQUAL rows)
  message(FATAL_ERROR "the replay drifted (${rc}):\n captured: ${captured}\n${rows}\n${text}")
endif()
