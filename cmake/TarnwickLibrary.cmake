# tarnwick_library(<name> [QT] [RECURSE] [DEPS <targets>...] [PRIVATE_DEPS <targets>...])
# Builds every .cpp of the current folder (with RECURSE, also of its
# subfolders: one library kept in folders by job) into one static library. Sources are
# globbed so that adding a file needs no edit here; CONFIGURE_DEPENDS re-runs
# the glob on each build.
#   DEPS          libraries whose headers this library's own headers include:
#                 whoever uses this library compiles against them too.
#   EXCLUDE       files of the folder that are not part of the library (a
#                 program's entry).
#   PRIVATE_DEPS  libraries used only inside the .cpp files: linked, but their
#                 include folders and flags stay off the users' compile lines.
#   RECURSE       take the sources of the subfolders too.
#   QT            the library uses Qt, so moc runs over it; the plain C++
#                 libraries never pay for the scan.
# Every library names each library whose headers it includes, even where a
# dependency would bring it along anyway.
function(tarnwick_library name)
  cmake_parse_arguments(ARG "QT;RECURSE" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  set(glob GLOB)
  if(ARG_RECURSE)
    set(glob GLOB_RECURSE)
  endif()
  file(${glob} sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(${glob} headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC tarnwick_options ${ARG_DEPS})
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC ${ARG_QT})
endfunction()
