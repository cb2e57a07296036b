# Runs PROGRAM with ARGS ("|" between arguments) and passes only when all of these hold:
# - it ends as EXPECT says: "refusal" (the default) an error code, "success" code 0; a crash is
#   neither;
# - its messages match MESSAGE;
# - when OUTPUT is given, no file is left there (a refused input writes nothing).
# The exit code alone would also pass a refusal for the wrong reason (a missing input, a usage
# error), and a message alone a program that printed it but went on.
string(REPLACE "|" ";" args "${ARGS}")
if(OUTPUT)
  file(REMOVE "${OUTPUT}")
endif()
execute_process(COMMAND "${PROGRAM}" ${args}
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(EXPECT STREQUAL "success")
  if(NOT code STREQUAL "0")
    message(FATAL_ERROR "expected success, the program answered: ${code}")
  endif()
elseif(NOT code MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "expected a refusal (an error code), the program answered: ${code}")
endif()
if(NOT "${out}${err}" MATCHES "${MESSAGE}")
  message(FATAL_ERROR "expected the message \"${MESSAGE}\"")
endif()
if(OUTPUT AND EXISTS "${OUTPUT}")
  message(FATAL_ERROR "${OUTPUT} was written")
endif()
