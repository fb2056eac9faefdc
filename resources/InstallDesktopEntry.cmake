# Writes the desktop entry into <prefix>/share/applications, with Exec the
# installed program's full path. Run at install time (CMAKE_INSTALL_PREFIX is
# then the prefix installed to); DESKTOP_ENTRY_TEMPLATE names the template.
set(program "${CMAKE_INSTALL_PREFIX}/bin/Tarnwick")
# A path of other characters than these is quoted, and inside the quotes
# '"', '`', '$' and '\' are escaped with '\'; the entry's string rules then
# double every '\' once more.
if(NOT program MATCHES "^[A-Za-z0-9/._+-]+$")
  string(REPLACE "\\" "\\\\" program "${program}")
  string(REPLACE "\"" "\\\"" program "${program}")
  string(REPLACE "`" "\\`" program "${program}")
  string(REPLACE "$" "\\$" program "${program}")
  set(program "\"${program}\"")
  string(REPLACE "\\" "\\\\" program "${program}")
endif()
set(EXEC "${program}")
set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/Quillfen.desktop")
configure_file("${DESKTOP_ENTRY_TEMPLATE}" "${entry}" @ONLY)
message(STATUS "Installing: ${entry}")
