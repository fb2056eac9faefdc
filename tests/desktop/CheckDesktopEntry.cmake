# Installs the desktop entry and icons into a fresh prefix whose path holds a
# space, and checks the entry with desktop-file-validate:
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -P CheckDesktopEntry.cmake
find_program(validate desktop-file-validate REQUIRED)
set(prefix "${WORK_DIR}/desktop prefix")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --component desktop
  --prefix "${prefix}" RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "installing the desktop component failed")
endif()
set(entry "${prefix}/share/applications/Quillfen.desktop")
execute_process(COMMAND ${validate} "${entry}" RESULT_VARIABLE result
  OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${output}")
endif()
file(STRINGS "${entry}" exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=\"${prefix}/bin/Tarnwick\"")
  message(FATAL_ERROR "unexpected ${exec}")
endif()
foreach(size 16 48 256)
  if(NOT EXISTS "${prefix}/share/icons/hicolor/${size}x${size}/apps/quillfen.png")
    message(FATAL_ERROR "no ${size}x${size} icon")
  endif()
endforeach()
file(REMOVE_RECURSE "${prefix}")
