# Makes the manual page of PROGRAM from its own help with help2man, so that the page never says
# other than the program: the general help and, for a program with commands (the lines under
# "Commands:" in its help), a section COMMANDS with each command's own help.
# Run with: cmake -DHELP2MAN=... -DPROGRAM=... -DNAME="what it is" -DOUTPUT=... -P manual_page.cmake
execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help ended with ${rc}")
endif()
string(REGEX MATCH "\nCommands:\n([^\n]+\n)+" commands "${help}")
set(include "")
if(commands)
  set(include_file "${OUTPUT}.include")
  set(include --include "${include_file}")
  file(WRITE "${include_file}" "")
  string(REGEX MATCHALL "\n  [a-z][a-z-]*" names "${commands}")
  file(APPEND "${include_file}" "[COMMANDS]\n")
  foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    execute_process(COMMAND "${PROGRAM}" "${name}" --help OUTPUT_VARIABLE own RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${PROGRAM} ${name} --help ended with ${rc}")
    endif()
    # As it is printed: roff's escape and control characters made plain text.
    string(REPLACE "\\" "\\e" own "${own}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" own "${own}")
    file(APPEND "${include_file}" ".SS ${name}\n.nf\n${own}.fi\n")
  endforeach()
endif()
execute_process(COMMAND "${HELP2MAN}" --locale=C.UTF-8 --no-info --name "${NAME}"
                        ${include} --output "${OUTPUT}" "${PROGRAM}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "help2man ${PROGRAM} ended with ${rc}")
endif()
