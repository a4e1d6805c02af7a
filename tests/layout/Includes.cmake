# The layering, checked on the sources' includes: each folder lists the folders it may include from
# (besides its own), so an include that runs back up a layer fails here, naming the file and the line.
# game/ also names the standard headers it may not include: the clock, threads and sleeps, file
# streams — those go through engine/platform (SystemTime.h, Files.h). docs/ARCHITECTURE.md has the order.
# Run by ctest as layout.includes: cmake -DSOURCE=<repo> -P Includes.cmake
# (-DEXTRA=<folder> scans one more folder as if it were part of the tree, for trying the rule out.)

set(engine_modules core platform physics nav anim input render ui audio)
set(every_engine_module engine/core engine/platform engine/physics engine/nav engine/anim engine/input
    engine/render engine/ui engine/audio)

# Engine modules: what each stands on (engine/CMakeLists.txt links the same).
set(allowed_engine/core "")
set(allowed_engine/platform engine/core)
set(allowed_engine/physics engine/core)
set(allowed_engine/nav engine/core engine/physics)
set(allowed_engine/anim engine/core)
set(allowed_engine/input engine/core)
set(allowed_engine/render engine/core)
set(allowed_engine/ui engine/core engine/input engine/render)
set(allowed_engine/audio engine/core)
set(allowed_engine/setup ${every_engine_module})

# Game folders, lowest first; each may include the engine and every game folder before it.
set(game_layers core rewards promo player wife world ui level menus)
set(below ${every_engine_module})
foreach(layer ${game_layers})
  set(allowed_game/${layer} ${below})
  list(APPEND below game/${layer})
endforeach()
# game/ itself (the type registration) and the app sit over everything.
set(allowed_game ${below} engine/setup)
set(allowed_app ${below} engine/setup game)

set(folders engine/setup game app)
foreach(m ${engine_modules})
  list(APPEND folders engine/${m})
endforeach()
foreach(layer ${game_layers})
  list(APPEND folders game/${layer})
endforeach()

# Standard headers that reach the system's clock, threads or files: not in game/.
set(game_forbidden_std "chrono|ctime|time\\.h|thread|future|mutex|condition_variable|fstream|csignal|cstdlib|stdlib\\.h")

# The folder an include path or a source file belongs to: the longest listed folder it starts with.
function(owner path out)
  set(best "")
  foreach(f ${folders})
    string(LENGTH "${f}/" n)
    string(SUBSTRING "${path}" 0 ${n} head)
    string(LENGTH "${best}" nb)
    if(head STREQUAL "${f}/" AND n GREATER nb)
      set(best ${f})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(found "")
set(scanned 0)
file(GLOB_RECURSE sources ${SOURCE}/engine/*.cpp ${SOURCE}/engine/*.h ${SOURCE}/game/*.cpp ${SOURCE}/game/*.h
     ${SOURCE}/app/*.cpp ${SOURCE}/app/*.h)
if(EXTRA)
  file(GLOB_RECURSE extra ${EXTRA}/*.cpp ${EXTRA}/*.h)
  list(APPEND sources ${extra})
endif()
foreach(file ${sources})
  if(EXTRA AND file MATCHES "^${EXTRA}/")
    file(RELATIVE_PATH rel ${EXTRA} ${file})
    set(rel "game/${rel}")
  else()
    file(RELATIVE_PATH rel ${SOURCE} ${file})
  endif()
  if(rel MATCHES "^app/web/")
    continue()  # the web page's own files
  endif()
  owner("${rel}" from)
  if(from STREQUAL "")
    continue()
  endif()
  math(EXPR scanned "${scanned} + 1")
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    string(STRIP "${line}" line)
    if(line MATCHES "^#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(target "${CMAKE_MATCH_1}")
      if(NOT target MATCHES "/")
        continue()  # a file beside this one
      endif()
      owner("${target}" to)
      if(to STREQUAL "" OR to STREQUAL from)
        continue()
      endif()
      list(FIND allowed_${from} ${to} at)
      if(at EQUAL -1)
        list(APPEND found "${rel}: ${from} may not include ${to}: ${line}")
      endif()
    elseif(from MATCHES "^game" AND line MATCHES "^#[ \t]*include[ \t]*<(${game_forbidden_std})>")
      list(APPEND found "${rel}: game/ reaches the system only through engine/platform: ${line}")
    endif()
  endforeach()
endforeach()

if(scanned EQUAL 0)
  message(FATAL_ERROR "no sources found under ${SOURCE}")
endif()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "includes against the layering:\n  ${text}")
endif()
message(STATUS "${scanned} files keep the layering of their includes")
