# Installs BUILD_DIR to PREFIX (afresh) and checks what is there: the host
# (and the Windows host, when WINDOWS_HOST has been built), the kit's headers,
# library and package, the host's gauges folder with our modules only, the
# manual page and the guides; then runs the installed host.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD_DIR} failed (${status})")
endif()

set(faults "")
macro(fault text)
  string(APPEND faults "  ${text}\n")
endmacro()

# Folders whose contents are exactly these files.
function(expect_exactly folder)
  file(GLOB found RELATIVE ${PREFIX}/${folder} ${PREFIX}/${folder}/*)
  list(SORT found)
  set(wanted ${ARGN})
  list(SORT wanted)
  if(NOT found STREQUAL wanted)
    set(faults "${faults}  ${folder}/ holds '${found}', expected '${wanted}'\n" PARENT_SCOPE)
  endif()
endfunction()

if(EXISTS ${WINDOWS_HOST})
  expect_exactly(bin panel-host panel-host.exe)
else()
  expect_exactly(bin panel-host)
endif()
expect_exactly(include/gauge_kit
  authoring.h bitmap_directory.h calling_convention.h compile_time_math.h conversions.h declarations.h
  dial_reading.h host_interface.h module_tail.h mouse_builders.h needle_scale.h platform.h records.h)
expect_exactly(lib/panel-host/gauges
  Corvel1.gau GaugeSound.so ID_Norva_AltimMtr.gau ID_Ombra_Group.gau ID_Pelmar_Combo.gau)
expect_exactly(lib/cmake/GaugeKit/src
  module_entry_default.cpp module_entry_linux.cpp module_entry_windows.cpp platform_linux.cpp platform_windows.cpp)

foreach(file
    lib/libgauge_platform.a
    lib/cmake/GaugeKit/GaugeKitConfig.cmake
    lib/cmake/GaugeKit/GaugeKitConfigVersion.cmake
    lib/cmake/GaugeKit/GaugeKitTargets.cmake
    lib/cmake/GaugeKit/GaugeKitFunctions.cmake
    lib/cmake/GaugeKit/GaugeKitBitmaps.cmake
    lib/cmake/GaugeKit/GaugeKitGoldenTest.cmake
    lib/cmake/GaugeKit/GaugeModuleWindows.cmake
    lib/cmake/GaugeKit/i686-w64-mingw32.cmake
    lib/cmake/GaugeKit/header_only_packages/CLI11Config.cmake
    share/man/man1/panel-host.1
    share/doc/panel-host/README.md
    share/doc/panel-host/docs/writing-a-gauge.md
    share/doc/panel-host/docs/host-catalogue.md
    share/doc/panel-host/docs/flight.webp
    share/doc/panel-host/examples/first_gauge/CMakeLists.txt
    share/doc/panel-host/examples/first_gauge/bitmaps.txt)
  if(NOT EXISTS ${PREFIX}/${file})
    fault("${file} is missing")
  endif()
endforeach()

# The exported targets, by their namespaced names.
file(READ ${PREFIX}/lib/cmake/GaugeKit/GaugeKitTargets.cmake targets)
foreach(target GaugeKit::kit GaugeKit::platform GaugeKit::panel-host)
  if(NOT targets MATCHES "add_(library|executable)\\(${target} ")
    fault("GaugeKitTargets.cmake does not define ${target}")
  endif()
endforeach()
file(READ ${PREFIX}/lib/cmake/GaugeKit/GaugeKitConfigVersion.cmake version_file)
if(NOT version_file MATCHES "set\\(PACKAGE_VERSION \"${VERSION}\"\\)")
  fault("GaugeKitConfigVersion.cmake is not for version ${VERSION}")
endif()
file(READ ${PREFIX}/share/man/man1/panel-host.1 manual)
foreach(text "panel-host" "inspect" "run" "lib/panel-host/gauges" "expect keys")
  string(FIND "${manual}" "${text}" at)
  if(at EQUAL -1)
    fault("the manual page does not mention ${text}")
  endif()
endforeach()

file(READ ${PREFIX}/share/doc/panel-host/docs/host-catalogue.md catalogue)
foreach(text "indicated airspeed" "65883" "altimeter setting: increase")
  string(FIND "${catalogue}" "${text}" at)
  if(at EQUAL -1)
    fault("host-catalogue.md does not list ${text}")
  endif()
endforeach()

# Every relative link and picture of the installed guides resolves there.
file(GLOB_RECURSE guides ${PREFIX}/share/doc/panel-host/*.md)
foreach(guide ${guides})
  file(STRINGS ${guide} lines)
  get_filename_component(folder ${guide} DIRECTORY)
  file(RELATIVE_PATH shown ${PREFIX} ${guide})
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "\\]\\([^)]+\\)" links "${line}")
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\]\\(([^)#]*).*\\)$" "\\1" target "${link}")
      if(target STREQUAL "" OR target MATCHES "^[a-z]+:")
        continue()
      endif()
      if(NOT EXISTS ${folder}/${target})
        fault("${shown} links ${target}, which is not installed there")
      endif()
    endforeach()
  endforeach()
endforeach()
list(LENGTH guides guide_count)
if(guide_count LESS 10)
  fault("only ${guide_count} guides are installed under share/doc/panel-host")
endif()

# The installed host runs from its prefix and reads an installed module.
execute_process(COMMAND ${PREFIX}/bin/panel-host inspect ${PREFIX}/lib/panel-host/gauges/Corvel1.gau Hobb
                OUTPUT_VARIABLE report ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT report MATCHES "\"name\": \"Hobb\"" OR NOT errors STREQUAL "")
  fault("the installed panel-host cannot inspect the installed Corvel1 (${status}): ${errors}")
endif()

if(faults)
  message(FATAL_ERROR "The install tree in ${PREFIX}:\n${faults}")
endif()
