# kerbline --skip-fe with SkipFEPlayerPerformance=LEVEL: the player's car is
# blended between its stock and high-end vehicles to the level, so its printed
# peak torque lies strictly between the stock car's and the high end's
# (HIGH_FACTOR times the stock torque), and the race runs its frames.
execute_process(COMMAND ${KERBLINE} --no-display --skip-fe --frames 600 --set SkipFEPlayerPerformance=${LEVEL}
  --set Tweak_PrintVehicleConstruction=1 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
set(all "${out}${err}")
if(NOT rc EQUAL 0 OR all MATCHES "PANIC|not built" OR NOT all MATCHES "frames: 600")
  message(FATAL_ERROR "the run failed (${rc}):\n${all}")
endif()
string(REGEX MATCH "vehicle SAMPLECAR: peak torque ([0-9]+) N m" stock "${all}")
set(stock ${CMAKE_MATCH_1})
string(REGEX MATCHALL "vehicle [0-9a-f]+: peak torque [0-9]+ N m" built "${all}")
list(LENGTH built n)
if(stock STREQUAL "" OR n LESS 2)
  message(FATAL_ERROR "no stock and matched figures printed:\n${all}")
endif()
list(GET built -1 last)
string(REGEX MATCH "peak torque ([0-9]+)" _ "${last}")
set(matched ${CMAKE_MATCH_1})
math(EXPR high "${stock} * ${HIGH_FACTOR_PERCENT} / 100")
if(NOT matched GREATER stock OR NOT matched LESS high)
  message(FATAL_ERROR "matched peak torque ${matched} N m is not between ${stock} and ${high}:\n${all}")
endif()
message("stock ${stock} N m, matched ${matched} N m, high end ${high} N m")
