# Writes the desktop entry at install time, its Exec naming bin/tessaly under the prefix of this
# install (not DESTDIR, which only stages the files), and installs it. Set by the caller:
# TESSALY_ENTRY_TEMPLATE, TESSALY_ENTRY_WORK (a folder for the written entry), TESSALY_BINDIR and
# TESSALY_DATADIR (relative to the prefix, or absolute).
if(IS_ABSOLUTE "${TESSALY_BINDIR}")
  set(program "${TESSALY_BINDIR}/tessaly")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${TESSALY_BINDIR}/tessaly")
endif()
if(program MATCHES "[\n\r]")
  message(FATAL_ERROR "a line break in the install path cannot stand in a desktop entry: ${program}")
endif()

# A path with a blank or another character the entry's command line reserves is quoted, with ",
# `, $ and \ escaped inside the quotes; % is doubled, and every \ is escaped once more as the
# entry's string values want.
set(exec "${program}")
if(exec MATCHES "[] \t\"'\\\\<>~|&;$*?#()`[]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" TESSALY_EXEC "${exec}")

configure_file("${TESSALY_ENTRY_TEMPLATE}" "${TESSALY_ENTRY_WORK}/tessaly.desktop" @ONLY)
if(IS_ABSOLUTE "${TESSALY_DATADIR}")
  set(applications "${TESSALY_DATADIR}/applications")
else()
  set(applications "${CMAKE_INSTALL_PREFIX}/${TESSALY_DATADIR}/applications")
endif()
file(INSTALL DESTINATION "${applications}" TYPE FILE FILES "${TESSALY_ENTRY_WORK}/tessaly.desktop")
