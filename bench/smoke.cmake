# A benchmark's smoke run: the program BENCH with ARGS (a list) at its small size must exit with 0
# and print at least one figure.
separate_arguments(_args UNIX_COMMAND "${ARGS}")
execute_process(COMMAND ${BENCH} --small ${_args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(err)
  message("${err}")
endif()
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "${BENCH} ${ARGS} --small failed: ${rc}")
endif()
if(NOT out MATCHES "BENCH-FIGURE\t" AND NOT out MATCHES " / raw [A-Za-z]+: *[0-9.]+x")
  message(FATAL_ERROR "${BENCH} ${ARGS} --small printed no figure")
endif()
