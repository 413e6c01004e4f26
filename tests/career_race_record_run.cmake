# The grip race as a career race in the sample hub, the AI at the wheel of
# the player's car: the offline adapter ends the one-heat event after the
# race, and at the run's exit the race's record holds the race time
# and best lap the results screen shows, and the race counts as newly
# completed in the career (flags 0x2E: unlocked for quick race and career
# 0x0C, completed in the career 0x02, newly completed 0x20); the career ids
# then name the sample hub and its events and give the career's progress.
# The run is the shared one in RUN (shared_run_career_grip_race, 12,500
# frames from a fresh save directory: it plays a new career, whatever ran before).
if(NOT EXISTS ${RUN}/status)
  message(FATAL_ERROR "${RUN}: the shared run is missing (its fixture makes it)")
endif()
file(READ ${RUN}/status rc)
file(READ ${RUN}/run.log text)
if(NOT rc EQUAL 0 OR text MATCHES "PANIC|refused")
  message(FATAL_ERROR "the run failed (${rc}):\n${text}")
endif()
string(REGEX MATCH "results: 1\\.  ?Player, finished \\(0x6\\), race ([0-9]+\\.[0-9][0-9]) s, best lap ([0-9]+\\.[0-9][0-9]) s\n"
       results "${text}")
if(results STREQUAL "")
  message(FATAL_ERROR "no results line for the player:\n${text}")
endif()
set(race ${CMAKE_MATCH_1})
set(lap ${CMAKE_MATCH_2})
if(NOT text MATCHES "race script: post-race\nadapter: the event ends after heat 1 of 1\n")
  message(FATAL_ERROR "the adapter did not end the event after its last heat:\n${text}")
endif()
string(REPLACE "." "\\." race_re "${race}")
string(REPLACE "." "\\." lap_re "${lap}")
if(NOT text MATCHES "race record: 1_1_1 \\(0x[0-9A-F]+\\) flags 0x2E, event score [0-9]+, best ${race_re} / ${lap_re} / 0\\.00, top [0-9]+\\.[0-9][0-9] m/s")
  message(FATAL_ERROR "no race record holding race ${race} s and best lap ${lap} s:\n${text}")
endif()
# The career front end's view at the end, read through the hub and career
# ids: the sample hub and its four events, and the progress of the sample
# career after the won race. No hub or tier of the career's named tiers is
# dominated and the sample hubs name no organising body, so all seven
# organisations count as done: 3 x 7 = 21 %.
if(NOT text MATCHES "career: hub hub_sample, career hub 1, 4 events: 1_1_1 1_7_1 1_8_1 1_1_2, progression 18 %\n")
  message(FATAL_ERROR "no career line for the sample hub:\n${text}")
endif()
