# Checks the layering of the source tree from its #include lines:
#   cmake -DSOURCE_DIR=<tree> -P CheckLayering.cmake
# Libraries stand in this order, and a file may include only headers of its
# own library and of those before it. The plain C++ libraries (foundation,
# parsing, sites) include no Qt header at all, and neither do the headers of
# the platform layers they call (their implementations may use QtCore).
# Prints one line per fault and fails when there is any.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(layers platform platform/http foundation parsing sites engine ui pollview)
set(qt_free_files foundation parsing sites)
set(qt_free_headers platform platform/http)

# The library of a path relative to the tree ("sites/X.h" -> sites), or ""
# for a path outside every library. Longest folder first, so platform/http
# is not taken for platform.
function(layer_of path out)
  set(found "")
  foreach(layer IN LISTS layers)
    string(LENGTH "${layer}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL "${layer}/")
      string(LENGTH "${found}" found_length)
      if(length GREATER found_length)
        set(found ${layer})
      endif()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(faults "")
foreach(layer IN LISTS layers)
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${layer}")
    continue()
  endif()
  list(FIND layers ${layer} level)
  # Subfolders belong to their library unless they are a library of their own
  # (platform/http).
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  list(SORT files)
  foreach(file IN LISTS files)
    layer_of("${file}" owner)
    if(NOT owner STREQUAL layer)
      continue()
    endif()
    get_filename_component(extension "${file}" LAST_EXT)
    set(no_qt FALSE)
    if(layer IN_LIST qt_free_files OR (layer IN_LIST qt_free_headers AND extension STREQUAL ".h"))
      set(no_qt TRUE)
    endif()
    get_filename_component(folder "${SOURCE_DIR}/${file}" DIRECTORY)
    set(number 0)
    file(STRINGS "${SOURCE_DIR}/${file}" all_lines)
    foreach(line IN LISTS all_lines)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
        continue()
      endif()
      set(quote "${CMAKE_MATCH_1}")
      set(target "${CMAKE_MATCH_2}")
      if(quote STREQUAL "<")
        if(no_qt AND target MATCHES "^(Qt[A-Za-z]*/|Q[A-Z][A-Za-z]*$|q[a-z_]+\\.h$)")
          list(APPEND faults "${file}:${number}: Qt header <${target}> in a Qt-free file")
        endif()
        continue()
      endif()
      # A path relative to the including file ("../sites/X.h") counts too.
      if(target MATCHES "(^|/)\\.\\./")
        get_filename_component(absolute "${folder}/${target}" ABSOLUTE)
        file(RELATIVE_PATH target "${SOURCE_DIR}" "${absolute}")
      endif()
      layer_of("${target}" included)
      if(included STREQUAL "")
        continue()
      endif()
      list(FIND layers ${included} included_level)
      if(included_level GREATER level)
        list(APPEND faults "${file}:${number}: ${layer} includes upward: \"${target}\"")
      endif()
    endforeach()
  endforeach()
endforeach()

list(LENGTH faults count)
if(count GREATER 0)
  foreach(fault IN LISTS faults)
    message("${fault}")
  endforeach()
  message("layering: ${count} fault(s)")
  message(FATAL_ERROR "layering check failed")
endif()
message("layering: no faults")
