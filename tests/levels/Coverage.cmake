# The coverage tool on the fixture levels of tests/levels/coverage: it must fail, and its report must
# hold every line of expected.txt (what each fixture level meets, what the still-missing list gets
# wrong). Lines about other requirements may come and go as the requirements grow.
#   cmake -DPYTHON=... -DTOOL=tools/level_coverage.py -DFIXTURE=tests/levels/coverage -DCONTENT=content -P Coverage.cmake
execute_process(COMMAND ${PYTHON} ${TOOL} --content ${FIXTURE} --content ${CONTENT}
                        --still-missing distraction-video,look-at-wife,no-such-thing,kind:Cat
                OUTPUT_VARIABLE report ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "the coverage tool exited with ${status}, not 1:\n${report}${errors}")
endif()
file(STRINGS ${FIXTURE}/expected.txt expected)
foreach(line IN LISTS expected)
  string(FIND "${report}" "${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the coverage report lacks the line\n  ${line}\nit reads:\n${report}")
  endif()
endforeach()
message("the coverage report holds the lines of ${FIXTURE}/expected.txt")
