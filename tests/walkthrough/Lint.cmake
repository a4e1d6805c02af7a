cmake_minimum_required(VERSION 3.20)
# Walkthroughs play a level as a person would: with the hands and eyes of the script driver only. Every
# command line of each FOLDER/*.tts must be one of the allowed commands; anything else (set, call,
# broadcast, activate, timescale, the authoring commands of a route ...) is reported as FILE:LINE.
#
#   cmake -DFOLDER=DIR -P Lint.cmake                  fails naming each line that breaks the rule
#   cmake -DFOLDER=DIR -DEXPECTED=FILE -P Lint.cmake  passes only when the reports equal FILE's lines
set(allowed frames wait wait-until axis axis-clear press release key tap expect print echo)
file(GLOB scripts ${FOLDER}/*.tts)
list(SORT scripts)
set(reports "")
foreach(script ${scripts})
  get_filename_component(name ${script} NAME)
  file(READ ${script} text)
  # One list entry per line: characters that would split or join entries are masked first.
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REPLACE "\\" "<backslash>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REGEX MATCH "^[^ \t\r\"]+" command "${line}")
    if(NOT command IN_LIST allowed)
      list(APPEND reports "${name}:${number}: '${command}' is not allowed in a walkthrough")
    endif()
  endforeach()
endforeach()

if(DEFINED EXPECTED)
  file(STRINGS ${EXPECTED} expected)
  if(NOT reports STREQUAL expected)
    string(REPLACE ";" "\n" got "${reports}")
    string(REPLACE ";" "\n" want "${expected}")
    message(FATAL_ERROR "the lint reported:\n${got}\n--- expected:\n${want}")
  endif()
  message("the lint reported what ${EXPECTED} lists")
elseif(reports)
  string(REPLACE ";" "\n" shown "${reports}")
  list(JOIN allowed ", " names)
  message(FATAL_ERROR "${shown}\nA walkthrough uses only: ${names} (and comments); set, call, "
                      "broadcast, activate and timescale are for scene tests, walk-to and look-at for routes "
                      "(record them with --record).")
else()
  list(LENGTH scripts count)
  message("${count} walkthroughs use only the allowed commands")
endif()
