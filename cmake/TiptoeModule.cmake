# tiptoe_module(NAME DIR DEPS...): a static library of every .cpp in DIR (recursively).
# Each engine subsystem and the game layer is one module, so a folder never needs its own list of files.
# A folder with no sources yet gives an interface library, so modules can be listed before they exist.
function(tiptoe_module name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
    target_compile_definitions(${name} PRIVATE TIPTOE_CONTENT_DIR="${TIPTOE_CONTENT_DIR}")
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()
