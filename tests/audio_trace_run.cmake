# kerbline --trace-audio on the sample disc: the front end runs in sound game
# mode 1 with its callback made once; a career race loads in mode 5, starts
# its gameplay without a race (mode 7) and again when the race is prepared
# (mode 5, the restart path), with the in-game callback made once; at the
# exit the track is closed and the in-game sound unloaded.
set(dir ${WORK}/audio_trace_run)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})

include(${CMAKE_CURRENT_LIST_DIR}/kerbline_run.cmake)

function(expect text pattern what)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: no line matches \"${pattern}\" in:\n${text}")
  endif()
endfunction()
function(refuse text pattern what)
  if(text MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: a line matches \"${pattern}\" in:\n${text}")
  endif()
endfunction()

run(rc text --frames 40 --trace-audio)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the front-end run failed (${rc}):\n${text}")
endif()
expect("${text}" "audio: frame 1 booted, mode 0 " "before the front end")
expect("${text}" "audio: frame [0-9]+ front end, mode 1 \\(was 1\\), map 0[^\n]*streams 0\\+1\\+2, in world 0\\+1;[^\n]*callbacks front end 1 in game 0"
       "the front end")
refuse("${text}" "callbacks front end [^01]" "the front-end callback more than once")

set(frames 80)
run(rc text --skip-fe --set SkipFERaceID=1_1_1 --set SkipFERaceType=3 --set SkipFEForceHubSelectionSet=hub_sample
    --set AIControlPlayerCar=1 --frames ${frames} --trace-audio)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the race run failed (${rc}):\n${text}")
endif()
expect("${text}" "audio: frame [0-9]+ in game, loading, mode 5 \\(was 0\\), map -1 \\(no file\\), streams 0\\+1\\+2, in world none"
       "the in-game load")
expect("${text}" "audio: frame [0-9]+ in game, playing, mode 5 \\(was 7\\), map 0[^\n]*in world 0\\+1\\+2\\+3\\+5\\+6\\+7;[^\n]*callbacks front end 0 in game 1, gameplay starts 2, closes 0"
       "gameplay begun, then the race prepared")
refuse("${text}" "callbacks front end [0-9]+ in game [^01]" "the in-game callback more than once")
# The exit's unloading, after the loading has finished: the track closed,
# then the in-game sound unloaded.
expect("${text}" "game flow: FinishedGameLoading\n.*audio: frame ${frames} between regions, mode 5 \\(was 5\\), map 0 \\(no file\\), streams none, in world none;[^\n]*gameplay starts 2, closes 1"
       "the track closed at the exit")
