# Finds every third-party library once and wraps the awkward ones in imported targets.
# How each is found is documented in docs/ARCHITECTURE.md (Dependencies).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(PNG REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(CURL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(glm REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)

# Debian's BulletConfig.cmake is broken: use CMake's own find module.
find_package(Bullet REQUIRED MODULE)
if(NOT TARGET tiptoe::bullet)
  add_library(tiptoe::bullet INTERFACE IMPORTED)
  target_include_directories(tiptoe::bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
  target_link_libraries(tiptoe::bullet INTERFACE ${BULLET_DYNAMICS_LIBRARY} ${BULLET_COLLISION_LIBRARY}
                                                 ${BULLET_MATH_LIBRARY})
endif()

# Recast/Detour ships no CMake or pkg-config file.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd DetourTileCache DebugUtils)
  find_library(RECAST_${lib}_LIBRARY ${lib} REQUIRED)
  if(NOT TARGET tiptoe::${lib})
    add_library(tiptoe::${lib} UNKNOWN IMPORTED)
    set_target_properties(tiptoe::${lib} PROPERTIES IMPORTED_LOCATION ${RECAST_${lib}_LIBRARY})
    target_include_directories(tiptoe::${lib} SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
  endif()
endforeach()

# stb: header-only; the implementations are compiled in one source file of our own.
find_path(STB_INCLUDE_DIR stb_truetype.h PATH_SUFFIXES stb REQUIRED)
if(NOT TARGET tiptoe::stb)
  add_library(tiptoe::stb INTERFACE IMPORTED)
  target_include_directories(tiptoe::stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})
endif()
