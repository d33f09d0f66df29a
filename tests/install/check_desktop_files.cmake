# Installs the desktop component of the build in BINARY_DIR into a fresh prefix under WORK_DIR and
# checks the desktop entry with desktop-file-validate and the file type with xmllint.
# Run with: cmake -DBINARY_DIR=... -DWORK_DIR=... -P check_desktop_files.cmake
set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BINARY_DIR}" --component desktop
                        --prefix "${prefix}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

set(entry "${prefix}/share/applications/tessaly.desktop")
set(mime "${prefix}/share/mime/packages/tessaly.xml")
foreach(installed IN ITEMS "${entry}" "${mime}")
  if(NOT EXISTS "${installed}")
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

find_program(VALIDATE desktop-file-validate REQUIRED)
find_program(XMLLINT xmllint REQUIRED)
execute_process(COMMAND "${VALIDATE}" "${entry}" RESULT_VARIABLE rc OUTPUT_VARIABLE said
                ERROR_VARIABLE said)
if(NOT rc EQUAL 0 OR NOT said STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate ${entry}: ${said}")
endif()
execute_process(COMMAND "${XMLLINT}" --noout "${mime}" RESULT_VARIABLE rc ERROR_VARIABLE said)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "xmllint ${mime}: ${said}")
endif()

# The entry hands the file to Tessaly and names the type that the XML declares for *.sff.
file(READ "${entry}" entry_text)
file(READ "${mime}" mime_text)
if(NOT entry_text MATCHES "Exec=[^\n]*/tessaly %f\n" OR
   NOT entry_text MATCHES "MimeType=application/x-tessaly-sff;" OR
   NOT mime_text MATCHES "type=\"application/x-tessaly-sff\"" OR
   NOT mime_text MATCHES "<glob pattern=\"\\*\\.sff\" case-sensitive=\"false\"/>")
  message(FATAL_ERROR "the entry and the file type do not match:\n${entry_text}\n${mime_text}")
endif()
