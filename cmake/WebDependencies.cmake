# The web build's libraries: built for WebAssembly by scripts/web/build-deps.sh into TIPTOE_WEB_PREFIX,
# wrapped in the same target names the desktop build uses, so module files need no web branches.
if(NOT TIPTOE_WEB_PREFIX)
  message(FATAL_ERROR "TIPTOE_WEB_PREFIX is not set: build the web through ./scripts/play.sh --web")
endif()
set(web_inc ${TIPTOE_WEB_PREFIX}/include)
set(web_lib ${TIPTOE_WEB_PREFIX}/lib)

function(web_target name)
  cmake_parse_arguments(W "" "" "INCLUDES;LIBS;OPTIONS" ${ARGN})  # OPTIONS: link options
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(W_INCLUDES)
    target_include_directories(${name} SYSTEM INTERFACE ${W_INCLUDES})
  endif()
  if(W_LIBS)
    target_link_libraries(${name} INTERFACE ${W_LIBS})
  endif()
  if(W_OPTIONS)
    target_link_options(${name} INTERFACE ${W_OPTIONS})
  endif()
endfunction()

# The web build catches no C++ exception: the toolchain compiles every catch away, so a throw stops the
# page. Reads of outside input therefore check each JSON value's kind instead of catching. Catching costs
# 13 % more wasm and a slower level load (docs/BENCHMARKS.md); ON builds that version to measure it again.
option(TIPTOE_WEB_EXCEPTIONS "Catch C++ exceptions in the web build" OFF)
if(TIPTOE_WEB_EXCEPTIONS)
  add_compile_options(-sDISABLE_EXCEPTION_CATCHING=0)
  add_link_options(-sDISABLE_EXCEPTION_CATCHING=0)
endif()

# The web toolchain's standard library keeps coroutines under std::experimental (see Coroutine.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)

add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
target_compile_options(Threads::Threads INTERFACE -pthread)
target_link_options(Threads::Threads INTERFACE -pthread)

# glm, nlohmann-json and stb come from the host's headers through a folder of links to just them:
# adding /usr/include itself would bring glibc's headers into the build.
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(h glm nlohmann stb)
  if(NOT EXISTS ${host_headers}/${h})
    file(CREATE_LINK /usr/include/${h} ${host_headers}/${h} SYMBOLIC)
  endif()
endforeach()
web_target(glm::glm INCLUDES ${host_headers})
web_target(nlohmann_json::nlohmann_json INCLUDES ${host_headers})
web_target(tiptoe::stb INCLUDES ${host_headers}/stb)

web_target(SDL2::SDL2 INCLUDES ${web_inc}/SDL2 LIBS ${web_lib}/libSDL2.a)
web_target(SDL2_mixer::SDL2_mixer INCLUDES ${web_inc}/SDL2 LIBS ${web_lib}/libSDL2_mixer.a SDL2::SDL2)
# Downloaded pictures: SDL2_image over libpng and libjpeg, as on the desktop.
web_target(SDL2_image::SDL2_image INCLUDES ${web_inc}/SDL2
           LIBS ${web_lib}/libSDL2_image.a ${web_lib}/libpng16.a ${web_lib}/libjpeg.a ${web_lib}/libz.a SDL2::SDL2)
# PNG is decoded through libpng directly, for its warnings (engine/platform/ImageDecoder.cpp).
web_target(PNG::PNG INCLUDES ${web_inc} LIBS ${web_lib}/libpng16.a ${web_lib}/libz.a)
web_target(SQLite::SQLite3 INCLUDES ${web_inc} LIBS ${web_lib}/libsqlite3.a)
web_target(tiptoe::bullet INCLUDES ${web_inc}/bullet
           LIBS ${web_lib}/libBulletDynamics.a ${web_lib}/libBulletCollision.a ${web_lib}/libLinearMath.a)
foreach(lib Recast Detour DetourCrowd DetourTileCache DebugUtils)
  web_target(tiptoe::${lib} INCLUDES ${web_inc}/recastnavigation LIBS ${web_lib}/lib${lib}.a)
endforeach()
# GL comes from the browser (WebGL 2 as OpenGL ES 3.0); epoxy's place is taken by GLES3 headers.
web_target(PkgConfig::EPOXY OPTIONS -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
# Downloads go through the browser's fetch on the web.
web_target(CURL::libcurl OPTIONS -sFETCH=1)
