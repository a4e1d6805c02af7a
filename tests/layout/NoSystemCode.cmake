# The layout's rule, checked on the sources: game/ makes no system calls and includes no library
# header (only engine backends do), and app/ holds no SDL code (the event pump lives in engine/input).
# Run by ctest as layout.no_system_code: cmake -DSOURCE=<repo> -P NoSystemCode.cmake
set(found "")

function(scan folder pattern what)
  file(GLOB_RECURSE files ${SOURCE}/${folder}/*.cpp ${SOURCE}/${folder}/*.h)
  foreach(file ${files})
    if(file MATCHES "/app/web/")
      continue()  # the web page's own files, not C++ of the app
    endif()
    file(STRINGS ${file} lines REGEX "${pattern}")
    foreach(line ${lines})
      file(RELATIVE_PATH rel ${SOURCE} ${file})
      string(STRIP "${line}" line)
      string(REPLACE ";" "," line "${line}")  # a list separator to CMake
      list(APPEND found "${rel}: ${what}: ${line}")
    endforeach()
  endforeach()
  set(found ${found} PARENT_SCOPE)
endfunction()

set(system_headers "unistd|sys/|fcntl|signal|spawn|dlfcn|netinet/|arpa/|netdb|poll|pthread|SDL|GL/|GLES|EGL|epoxy/|bullet|btBullet|Bullet|Recast|Detour|curl/|sqlite3|emscripten")
scan(game "#[ ]*include[ ]*<(${system_headers})" "a system or library header")
scan(game "(^|[^A-Za-z0-9_.>])(fork|vfork|popen|system|socket|execl|execlp|execv|execvp|execve|posix_spawn|posix_spawnp|dlopen|kill)[ ]*\\(" "a system call")
scan(app "SDL_|#[ ]*include[ ]*<SDL" "SDL code")

if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "system code where the layout forbids it:\n  ${text}")
endif()
message(STATUS "game/ makes no system calls; app/ holds no SDL code")
