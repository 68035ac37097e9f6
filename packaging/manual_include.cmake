# Writes OUT: the manual page's hand-written sections (INCLUDE) and the script
# commands as `panel-host run --help` lists them (HOST), for help2man.
execute_process(COMMAND ${HOST} run --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${HOST} run --help failed (${status})")
endif()
string(FIND "${help}" "Script commands" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${HOST} run --help lists no script commands")
endif()
string(SUBSTRING "${help}" ${at} -1 commands)
file(READ ${INCLUDE} sections)
file(WRITE ${OUT} "${sections}\n[SCRIPT COMMANDS]\n.nf\n${commands}.fi\n")
