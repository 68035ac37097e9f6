# Installs BUILD_DIR to WORK/prefix, configures PROJECT against it with
# KIT_PROJECT_FAULTS (and GENERATOR), then builds each faulty module: every
# build must fail, saying what is wrong where.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}/prefix
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD_DIR} failed (${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${PROJECT} -B ${WORK}/build -G ${GENERATOR}
                        -DCMAKE_PREFIX_PATH=${WORK}/prefix -DKIT_PROJECT_FAULTS=ON
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring ${PROJECT} failed (${status}):\n${output}")
endif()

set(faults "")
# Module, then what its build must say (a regular expression without semicolons).
set(cases
  bad_size "faults/bad_size.txt:2: bitmap 2002: [^\n]*/lamp_off.bmp is 16x16 pixels, not 14x14 as listed"
  bad_depth "faults/bad_depth.txt:2: bitmap 3000: rgb24.bmp has 24 bits per pixel. gauge bitmaps have 8"
  missing_bitmap "faults/missing_bitmap.txt:2: bitmap 3000: no_such.bmp does not exist"
  missing_symbol "undefined reference to .GaugeKitNowhereDefined")
while(cases)
  list(POP_FRONT cases module expected)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build --target ${module}
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  if(status EQUAL 0)
    string(APPEND faults "${module} built\n")
  elseif(NOT output MATCHES "${expected}")
    string(APPEND faults "${module}: the build does not say '${expected}':\n${output}\n")
  endif()
endwhile()
if(faults)
  message(FATAL_ERROR "${faults}")
endif()
