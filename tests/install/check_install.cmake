# Installs the build in BINARY_DIR twice under WORK_DIR: with --prefix (a path with a blank and a
# "$", which the desktop entry must quote) and staged with DESTDIR for the prefix /opt/tessaly.
# Each time it checks the links in bin/, the desktop entry (desktop-file-validate, and an Exec
# naming the prefix's bin/tessaly, never DESTDIR), the file type (xmllint), both commands run
# through the links, and a build by tessaly-cli, which needs its companions beside it.
# It also reads both manual pages with man (when help2man is there to make them) and completes
# "tessaly-cli ex" in bash through the installed completion.
# Run with: cmake -DBINARY_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -P check_install.cmake
find_program(VALIDATE desktop-file-validate REQUIRED)
find_program(XMLLINT xmllint REQUIRED)
find_program(HELP2MAN help2man)
find_program(MAN man)
find_program(BASH bash REQUIRED)

function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "${text}")
endfunction()

# Runs the command without a display, so that nothing can open a window; sets out and rc.
function(run_plain)
  execute_process(COMMAND env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ${ARGN}
                  RESULT_VARIABLE code OUTPUT_VARIABLE said ERROR_VARIABLE said)
  set(out "${said}" PARENT_SCOPE)
  set(rc "${code}" PARENT_SCOPE)
endfunction()

# root: where the files lie; prefix: what the installed files name; exec: the expected Exec.
function(check_installed root prefix exec)
  foreach(program IN ITEMS tessaly tessaly-cli)
    set(link "${root}/bin/${program}")
    if(NOT IS_SYMLINK "${link}")
      fail("not a link: ${link}")
    endif()
    file(READ_SYMLINK "${link}" target)
    if(IS_ABSOLUTE "${target}")
      fail("${link} points to ${target}, which holds for one prefix only")
    endif()
    file(REAL_PATH "${link}" real)
    file(REAL_PATH "${root}/lib/tessaly/${program}" expected)
    if(NOT real STREQUAL expected)
      fail("${link} leads to ${real}, not to ${expected}")
    endif()
  endforeach()

  if(NOT EXISTS "${root}/lib/tessaly/tessaly-en.ini")
    fail("the English message file is not installed beside the programs")
  endif()

  set(entry "${root}/share/applications/tessaly.desktop")
  set(mime "${root}/share/mime/packages/tessaly.xml")
  foreach(installed IN ITEMS "${entry}" "${mime}")
    if(NOT EXISTS "${installed}")
      fail("not installed: ${installed}")
    endif()
  endforeach()
  execute_process(COMMAND "${VALIDATE}" "${entry}" RESULT_VARIABLE rc OUTPUT_VARIABLE said
                  ERROR_VARIABLE said)
  if(NOT rc EQUAL 0 OR NOT said STREQUAL "")
    fail("desktop-file-validate ${entry}: ${said}")
  endif()
  execute_process(COMMAND "${XMLLINT}" --noout "${mime}" RESULT_VARIABLE rc ERROR_VARIABLE said)
  if(NOT rc EQUAL 0)
    fail("xmllint ${mime}: ${said}")
  endif()
  file(STRINGS "${entry}" exec_line REGEX "^Exec=")
  file(READ "${mime}" mime_text)
  file(READ "${entry}" entry_text)
  if(NOT exec_line STREQUAL "Exec=${exec} %f" OR
     NOT entry_text MATCHES "MimeType=application/x-tessaly-sff;" OR
     NOT mime_text MATCHES "type=\"application/x-tessaly-sff\"" OR
     NOT mime_text MATCHES "<glob pattern=\"\\*\\.sff\" case-sensitive=\"false\"/>")
    fail("the entry does not start ${prefix}/bin/tessaly with the file, or the file type does "
         "not match:\n${entry_text}\n${mime_text}")
  endif()

  run_plain("${root}/bin/tessaly" --version)
  set(window_version "${out}")
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^Tessaly Version [0-9]+\\.[0-9]+β\n$")
    fail("bin/tessaly --version: ${rc}: ${out}")
  endif()
  # The same version text as the window's.
  string(REPLACE "Tessaly " "tessaly-cli " cli_version "${window_version}")
  run_plain("${root}/bin/tessaly-cli" --version)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL cli_version)
    fail("bin/tessaly-cli --version: ${rc}: ${out}, not ${cli_version}")
  endif()

  if(HELP2MAN)
    if(NOT MAN)
      fail("help2man made the manual pages, but there is no man to read them")
    endif()
    foreach(program IN ITEMS tessaly tessaly-cli)
      execute_process(COMMAND env "MANPATH=${root}/share/man" MANWIDTH=80 "${MAN}" -P cat
                              "${program}"
                      RESULT_VARIABLE rc OUTPUT_VARIABLE page ERROR_VARIABLE said)
      if(NOT rc EQUAL 0 OR NOT page MATCHES "--version")
        fail("man ${program} after the install: ${rc}: ${said}${page}")
      endif()
    endforeach()
    if(NOT page MATCHES "COMMANDS" OR NOT page MATCHES "usage: tessaly-cli export FILE.sff DIR")
      fail("man tessaly-cli has no section of the commands:\n${page}")
    endif()
  endif()
  execute_process(
    COMMAND "${BASH}" --norc -c [[source "$1"; COMP_WORDS=("$2" ex); COMP_CWORD=1; _tessaly_cli
                                  printf '%s\n' "${COMPREPLY[@]}"]]
            completion "${root}/share/bash-completion/completions/tessaly-cli"
            "${root}/bin/tessaly-cli"
    RESULT_VARIABLE rc OUTPUT_VARIABLE completed ERROR_VARIABLE said)
  if(NOT rc EQUAL 0 OR NOT completed STREQUAL "export\n")
    fail("completing \"tessaly-cli ex\": ${rc}: ${said}${completed}")
  endif()

  set(work "${root}/work")
  file(MAKE_DIRECTORY "${work}")
  run_plain("${root}/bin/tessaly-cli" build "${SOURCE_DIR}/examples/demo.sff" "${work}")
  if(NOT rc EQUAL 0 OR NOT EXISTS "${work}/demo.sff")
    fail("bin/tessaly-cli build found no companions: ${rc}: ${out}")
  endif()
endfunction()

set(prefix "${WORK_DIR}/a pre$fix")
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BINARY_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  fail("cmake --install --prefix failed: ${rc}")
endif()
# As the entry's string: quoted for the blank, "$" escaped, the escape's "\" escaped again.
string(REPLACE "$" "\\\\$" quoted "${prefix}")
check_installed("${prefix}" "${prefix}" "\"${quoted}/bin/tessaly\"")

set(stage "${WORK_DIR}/stage")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${stage}"
                        "${CMAKE_COMMAND}" --install "${BINARY_DIR}" --prefix /opt/tessaly
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  fail("cmake --install with DESTDIR failed: ${rc}")
endif()
check_installed("${stage}/opt/tessaly" "/opt/tessaly" "/opt/tessaly/bin/tessaly")
