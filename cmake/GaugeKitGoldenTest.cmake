# One golden test of gauge_kit_add_golden_test, run by CTest: panel-host
# renders the gauge and compares it with the golden picture. With
# GAUGE_KIT_UPDATE_GOLDENS set true in the environment
# (`GAUGE_KIT_UPDATE_GOLDENS=1 ctest`) it writes the golden instead when it
# is missing or differs, and says so.
#   cmake -DHOST=<panel-host> -DMODULE=<file> -DGAUGE=<name> [-DSCRIPT=<file>]
#         -DOUTPUT=<png> -DGOLDEN=<png> -DTOLERANCE=<t> -P GaugeKitGoldenTest.cmake
set(command ${HOST} render ${MODULE} ${GAUGE} -o ${OUTPUT} --expect ${GOLDEN} --tolerance ${TOLERANCE})
if(SCRIPT)
  list(APPEND command --script ${SCRIPT})
endif()
if("$ENV{GAUGE_KIT_UPDATE_GOLDENS}")
  list(APPEND command --update)
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GOLDEN}: the golden test failed (panel-host render exited with ${status}); "
                      "GAUGE_KIT_UPDATE_GOLDENS=1 ctest writes the goldens that are missing or differ")
endif()
