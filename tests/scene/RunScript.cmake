# Runs one script headless in a fresh data folder; when NAME.out sits beside the script, the lines the
# script printed must equal it.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
execute_process(COMMAND ${TIPTOE} --headless --data-dir ${WORKDIR} --script ${SCRIPT}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
message("${out}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "script failed (status ${status}):\n${err}")
endif()
string(REGEX REPLACE "\\.tts$" ".out" expected_file ${SCRIPT})
if(EXISTS ${expected_file})
  file(READ ${expected_file} expected)
  if(NOT out STREQUAL expected)
    message(FATAL_ERROR "printed lines differ from ${expected_file}:\n--- printed\n${out}--- expected\n${expected}")
  endif()
endif()
