# tiptoe_module(NAME DIR [PUBLIC DEPS...] [PRIVATE DEPS...]): a static library of every .cpp in DIR
# (recursively). Each engine subsystem and the game layer is one module, so a folder never needs its own
# list of files. A dependency is PUBLIC only when one of the module's own headers includes its headers;
# the rest are PRIVATE, so what a module uses inside stays out of the modules and programs that link it
# (they still link it: a private dependency of a static library goes on the final link).
# A folder with no sources yet gives an interface library, so modules can be listed before they exist.
function(tiptoe_module name dir)
  cmake_parse_arguments(M "" "" "PUBLIC;PRIVATE" ${ARGN})
  if(M_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tiptoe_module(${name}): list dependencies after PUBLIC or PRIVATE: ${M_UNPARSED_ARGUMENTS}")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${M_PUBLIC} PRIVATE ${M_PRIVATE})
    target_compile_definitions(${name} PRIVATE TIPTOE_CONTENT_DIR="${TIPTOE_CONTENT_DIR}")
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${M_PUBLIC} ${M_PRIVATE})
  endif()
endfunction()
