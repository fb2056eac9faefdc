# tarnwick_library(<name> [DEPS <targets>...])
# Builds every .cpp of the current folder into one static library. Sources are
# globbed so that adding a file needs no edit here; CONFIGURE_DEPENDS re-runs
# the glob on each build.
function(tarnwick_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC tarnwick_options ${ARG_DEPS})
endfunction()
