# One screenshot test: plays a scenario in a window, then checks the picture.
# Called by ctest as cmake -P with GAME, SCENARIO, OUT, CHECKER, DATA, ARGS and REGIONS.
file(REMOVE_RECURSE "${DATA}")
file(MAKE_DIRECTORY "${DATA}")
separate_arguments(_args UNIX_COMMAND "${ARGS}")
execute_process(
  COMMAND "${GAME}" ${_args} --seed 1 --data-dir "${DATA}" --script "${SCENARIO}" --screenshot "${OUT}"
  RESULT_VARIABLE _game OUTPUT_QUIET)
if(NOT _game EQUAL 0)
  message(FATAL_ERROR "sportpark exited with ${_game}")
endif()
separate_arguments(_regions UNIX_COMMAND "${REGIONS}")
# The picture has the window's size: --screen when the arguments give one.
set(_width 1280)
set(_height 720)
if(ARGS MATCHES "--screen[= ]([0-9]+)x([0-9]+)")
  set(_width ${CMAKE_MATCH_1})
  set(_height ${CMAKE_MATCH_2})
endif()
execute_process(COMMAND "${CHECKER}" "${OUT}" ${_width} ${_height} ${_regions} RESULT_VARIABLE _check)
if(NOT _check EQUAL 0)
  message(FATAL_ERROR "the screenshot ${OUT} failed its checks")
endif()
