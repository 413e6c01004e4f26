# kerbline --skip-fe with five AI cars: from the world's first audio frame
# every state manager holds its pool, with the objects and controllers of its
# masks; no sound instance is made after it, and the heap's allocation count
# stays flat over the last 600 race frames, in each of which the mix map is
# evaluated once.
set(dir ${WORK}/audio_pools_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})

include(${CMAKE_CURRENT_LIST_DIR}/kerbline_run.cmake)

run(rc text --skip-fe --set SkipFENumAICars=5 --frames 800 --trace-audio --trace-race-frames)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the race run failed (${rc}):\n${text}")
endif()
string(REGEX MATCHALL "audio: frame [0-9]+ pools[^\n]*instances made [0-9]+" pools "${text}")
list(LENGTH pools n)
if(n LESS 600)
  message(FATAL_ERROR "only ${n} frames in the world:\n${text}")
endif()
# Main 1 state (5 objects, 3 controllers and the speech object's voice
# position), music 1 (its object and controller), one player car (13 objects,
# the rear point and the 13 controllers its sounds ask for), three AI cars (a
# synthesised engine each, with its engine, hybrid motor, tunnel, car point,
# rear point and drivetrain controllers), 5 environment states (a world
# object each with its fountain point), 10 collision states
# of one object each with its collision and scrape points, and 6 drive-by
# states of one object each with its woosh point.
set(expected "pools 0:1/5/4 1:1/1/1 2:1/13/14 3:3/3/18 5:5/5/5 6:10/10/20 7:6/6/6, fountains 2, instances made")
list(GET pools 0 first)
if(NOT first MATCHES "${expected} ([0-9]+)")
  message(FATAL_ERROR "the world's first frame holds other pools: ${first}")
endif()
set(made ${CMAKE_MATCH_1})
foreach(line IN LISTS pools)
  if(NOT line MATCHES "${expected} ${made}$")
    message(FATAL_ERROR "the pools changed or instances were made after world entry: ${line} (first: ${first})")
  endif()
endforeach()

string(REGEX MATCHALL "race frame [0-9]+: heap [0-9]+ allocations" frames "${text}")
list(LENGTH frames nf)
if(nf LESS 700)
  message(FATAL_ERROR "only ${nf} race frames")
endif()
math(EXPR from "${nf} - 600")
list(GET frames ${from} base)
string(REGEX REPLACE ".*heap ([0-9]+) allocations" "\\1" count "${base}")
list(SUBLIST frames ${from} 600 last)
foreach(line IN LISTS last)
  if(NOT line MATCHES "heap ${count} allocations$")
    message(FATAL_ERROR "the heap moved over the last 600 race frames: ${line} (from ${base})")
  endif()
endforeach()

# The mix is evaluated in every one of those frames, over the same links:
# its frame work is inside the flat heap.
string(REGEX MATCHALL "audio: frame [0-9]+ mix map 0: [^\n]*links [0-9]+, evaluated [0-9]+" mixes "${text}")
list(LENGTH mixes nm)
if(nm LESS 600)
  message(FATAL_ERROR "the mix map was built for only ${nm} frames")
endif()
math(EXPR from "${nm} - 600")
list(SUBLIST mixes ${from} 600 last)
list(GET last 0 first)
string(REGEX REPLACE "audio: frame ([0-9]+) .*links ([0-9]+), evaluated ([0-9]+)" "\\1;\\2;\\3" f "${first}")
list(GET f 0 f0)
list(GET f 1 links)
list(GET f 2 e0)
math(EXPR lag "${f0} - ${e0}")
foreach(line IN LISTS last)
  string(REGEX REPLACE "audio: frame ([0-9]+) .*links ([0-9]+), evaluated ([0-9]+)" "\\1;\\2;\\3" v "${line}")
  list(GET v 0 fr)
  list(GET v 1 ln)
  list(GET v 2 ev)
  math(EXPR l "${fr} - ${ev}")
  if(NOT l EQUAL lag OR NOT ln EQUAL links)
    message(FATAL_ERROR "the mix was not evaluated once a frame over fixed links: ${line} (from ${first})")
  endif()
endforeach()
