# The commands of a person's hands and eyes: all a walkthrough, and the run joined from them, may use.
set(walkthrough_commands frames wait wait-until axis axis-clear press release key tap expect print echo)

# A script's text as a CMake list, one entry per line. Characters that would split or join list
# entries are masked first; walkthrough_unmask_line gives a line back as it was written.
function(walkthrough_split_lines text out)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REPLACE "\\" "<backslash>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

function(walkthrough_unmask_line line out)
  string(REPLACE "<semicolon>" ";" line "${line}")
  string(REPLACE "<open>" "[" line "${line}")
  string(REPLACE "<close>" "]" line "${line}")
  string(REPLACE "<backslash>" "\\" line "${line}")
  set(${out} "${line}" PARENT_SCOPE)
endfunction()
