# The gauge kit's CMake functions: build a gauge module from its records and
# bitmaps, and test it with the panel host. Our own modules are built with
# them, and find_package(GaugeKit) gives the same file to gauge authors.
#
#   gauge_kit_add_module(<Module> SOURCES <files...> BITMAP_LIST <bitmaps.txt>)
#   gauge_kit_add_scenario_test(<test> MODULE <target> GAUGE <name> SCRIPT <file>)
#   gauge_kit_add_golden_test(<test> MODULE <target> GAUGE <name> GOLDEN <png>
#                             [SCRIPT <file>] [TOLERANCE <t>])
#
# The bitmap list names each bitmap of the module once, one per line:
#   <id> <width>x<height> <file relative to the list> [role]
# Lines starting with # are comments. Building the module checks each file
# against its line (GaugeKitBitmaps.cmake).
#
# They use the targets GaugeKit::kit (records and host interface) and
# GaugeKit::panel-host (the host the tests run).

include(${CMAKE_CURRENT_LIST_DIR}/GaugeKitBitmaps.cmake)
set(_gauge_kit_bitmaps_script ${CMAKE_CURRENT_LIST_DIR}/GaugeKitBitmaps.cmake)
set(_gauge_kit_golden_script ${CMAKE_CURRENT_LIST_DIR}/GaugeKitGoldenTest.cmake)

# The build step that checks the module's bitmaps against its list (see
# GaugeKitBitmaps.cmake); writes into <out_var> what the bitmaps' object file
# depends on: the step's stamp, so that the check runs first and a changed
# bitmap is checked and built in again. (The host's tests build modules with
# odd bitmaps on purpose: they set _GAUGE_KIT_UNCHECKED_BITMAPS and depend on
# the files themselves.)
function(_gauge_kit_add_bitmap_check name list_file out_var)
  if(_GAUGE_KIT_UNCHECKED_BITMAPS)
    _gauge_kit_read_bitmap_list(${list_file} BITMAP)
    set(${out_var} ${list_file} ${BITMAP_FILES} PARENT_SCOPE)
    return()
  endif()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}_bitmaps.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list_file} -DSTAMP=${stamp} -DDEPFILE=${stamp}.d
            -P ${_gauge_kit_bitmaps_script}
    DEPENDS ${list_file} ${_gauge_kit_bitmaps_script}
    DEPFILE ${stamp}.d
    COMMENT "Checking the bitmaps of ${name} against ${list_file}"
    VERBATIM)
  set(${out_var} ${stamp} PARENT_SCOPE)
endfunction()

# Linux: writes the source that embeds the bitmaps and exports their directory
# as GaugeBitmapDirectory, where the host looks for them.
function(_gauge_kit_write_bitmap_embedding name list_file bitmap_dependencies out_var)
  _gauge_kit_read_bitmap_list(${list_file} BITMAP)
  set(asm "")
  set(entries "")
  set(declarations "")
  foreach(id file IN ZIP_LISTS BITMAP_IDS BITMAP_FILES)
    set(symbol gauge_bitmap_${id})
    string(APPEND asm "    .globl ${symbol}_begin\\n    .hidden ${symbol}_begin\\n    .globl ${symbol}_end\\n    .hidden ${symbol}_end\\n    .balign 16\\n${symbol}_begin:\\n    .incbin \\\"${file}\\\"\\n${symbol}_end:\\n")
    string(APPEND declarations "extern \"C\" const unsigned char ${symbol}_begin[];\nextern \"C\" const unsigned char ${symbol}_end[];\n")
    string(APPEND entries "    {${id}, ${symbol}_begin, ${symbol}_end},\n")
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}_bitmaps.cpp)
  file(CONFIGURE OUTPUT ${out} CONTENT [=[
// Generated from @list_file@: the module's bitmaps, embedded.
#include <iterator>

#include "gauge_kit/bitmap_directory.h"
#include "gauge_kit/calling_convention.h"

asm("    .pushsection .rodata.gauge_bitmaps,\"a\"\n"
"@asm@"
    "    .popsection\n");

@declarations@
namespace {
const gauge_kit::BitmapResource kBitmaps[] = {
@entries@};
}  // namespace

extern "C" {
GAUGE_EXPORT extern const gauge_kit::BitmapDirectory GaugeBitmapDirectory;
const gauge_kit::BitmapDirectory GaugeBitmapDirectory = {
    .count = static_cast<unsigned>(std::size(kBitmaps)),
    .bitmaps = kBitmaps,
};
}
]=] @ONLY)
  set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS "${bitmap_dependencies}")
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()

# The library entry of modules that define none (module_entry_default.cpp),
# one static library for every module of the build: the linker takes its
# GaugeModuleEntry only where the module's objects leave it undefined.
function(_gauge_kit_default_entry_library entry_folder)
  if(TARGET gauge_kit_default_entry)
    return()
  endif()
  add_library(gauge_kit_default_entry STATIC EXCLUDE_FROM_ALL ${entry_folder}/module_entry_default.cpp)
  target_link_libraries(gauge_kit_default_entry PRIVATE GaugeKit::kit)
  if(TARGET gauges::warnings)
    target_link_libraries(gauge_kit_default_entry PRIVATE gauges::warnings)
  endif()
  set_target_properties(gauge_kit_default_entry PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden)
endfunction()

# A Linux module links with every symbol defined (a Windows DLL always does),
# so a missing one fails the build with its name rather than the load. Not
# under clang's sanitizers, whose runtime the executable alone carries.
set(_gauge_kit_refuse_undefined -Wl,--no-undefined)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND "${CMAKE_CXX_FLAGS} ${CMAKE_MODULE_LINKER_FLAGS}" MATCHES "-fsanitize=")
  set(_gauge_kit_refuse_undefined)
endif()

# gauge_kit_add_module(<Module> SOURCES <files...> BITMAP_LIST <bitmaps.txt>)
# Makes <Module>.gau for the build's platform: on Linux a shared object with
# the bitmaps embedded; with the kit's mingw toolchain file a 32-bit DLL with
# BITMAP resources. Only Linkage and ImportTable are exported (and on Linux the
# bitmap directory). The kit supplies GaugeModuleEntry unless the sources
# define it, and a symbol the module uses but nothing defines fails the link.
# The build checks the bitmaps against their list first. The sources compile
# in the object library <Module>_objects: give it include folders and
# libraries, and link it into unit tests to reach the records. The module goes to
# GAUGE_KIT_MODULE_DIRECTORY when that is set, else to the current binary folder.
function(gauge_kit_add_module name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "BITMAP_LIST" "SOURCES")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "gauge_kit_add_module(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_SOURCES OR NOT ARG_BITMAP_LIST)
    message(FATAL_ERROR "gauge_kit_add_module(${name}): SOURCES and BITMAP_LIST are required")
  endif()
  get_filename_component(list_file ${ARG_BITMAP_LIST} ABSOLUTE)
  if(NOT EXISTS ${list_file})
    message(FATAL_ERROR "gauge_kit_add_module(${name}): no bitmap list ${list_file}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})

  # The library entry sources sit beside this file when installed, in
  # gauge_kit/src in our own tree.
  set(entry_folder ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/src)
  if(NOT EXISTS ${entry_folder}/module_entry_linux.cpp)
    set(entry_folder ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../gauge_kit/src)
  endif()

  _gauge_kit_add_bitmap_check(${name} ${list_file} bitmap_dependencies)
  if(WIN32)
    include(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/GaugeModuleWindows.cmake)
    _gauge_kit_write_bitmap_resources(${name} ${list_file} "${bitmap_dependencies}" platform_sources)
    list(APPEND platform_sources ${entry_folder}/module_entry_windows.cpp)
  else()
    _gauge_kit_write_bitmap_embedding(${name} ${list_file} "${bitmap_dependencies}" platform_sources)
    list(APPEND platform_sources ${entry_folder}/module_entry_linux.cpp)
  endif()
  _gauge_kit_default_entry_library(${entry_folder})

  add_library(${name}_objects OBJECT ${ARG_SOURCES} ${platform_sources} ${bitmap_dependencies})
  # Whatever links the objects (the module, unit tests) gets the default
  # entry after them.
  target_link_libraries(${name}_objects PUBLIC GaugeKit::kit gauge_kit_default_entry)
  if(TARGET gauges::warnings)
    target_link_libraries(${name}_objects PRIVATE gauges::warnings)
  endif()
  # Everything but the records marked GAUGE_EXPORT stays inside the module.
  set_target_properties(${name}_objects PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

  if(DEFINED GAUGE_KIT_MODULE_DIRECTORY)
    set(output_folder ${GAUGE_KIT_MODULE_DIRECTORY})
  else()
    set(output_folder ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  add_library(${name} MODULE)
  target_link_libraries(${name} PRIVATE ${name}_objects)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".gau"
    LIBRARY_OUTPUT_DIRECTORY ${output_folder}
    GAUGE_BITMAP_LIST ${list_file})
  if(WIN32)
    _gauge_kit_configure_windows_module(${name})
  else()
    target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL ${_gauge_kit_refuse_undefined})
  endif()
endfunction()

# Tests run the installed (or our own) panel-host on the build's module; a
# cross build has no host to run them and adds none.
function(_gauge_kit_check_test_arguments function test)
  if(ARGN)
    message(FATAL_ERROR "${function}(${test}): unknown arguments ${ARGN}")
  endif()
  if(NOT TARGET GaugeKit::panel-host)
    message(FATAL_ERROR "${function}(${test}): the gauge kit has no panel-host (GaugeKit::panel-host)")
  endif()
endfunction()

# gauge_kit_add_scenario_test(<test> MODULE <target> GAUGE <name> SCRIPT <file>)
# Runs the script (with its expect lines) through `panel-host run`; the test
# passes when the run exits 0.
function(gauge_kit_add_scenario_test test)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "MODULE;GAUGE;SCRIPT" "")
  if(CMAKE_CROSSCOMPILING)
    return()
  endif()
  _gauge_kit_check_test_arguments(gauge_kit_add_scenario_test ${test} ${ARG_UNPARSED_ARGUMENTS})
  if(NOT ARG_MODULE OR NOT ARG_GAUGE OR NOT ARG_SCRIPT)
    message(FATAL_ERROR "gauge_kit_add_scenario_test(${test}): MODULE, GAUGE and SCRIPT are required")
  endif()
  get_filename_component(script ${ARG_SCRIPT} ABSOLUTE)
  add_test(NAME ${test}
           COMMAND $<TARGET_FILE:GaugeKit::panel-host> run $<TARGET_FILE:${ARG_MODULE}> ${ARG_GAUGE} ${script})
endfunction()

# gauge_kit_add_golden_test(<test> MODULE <target> GAUGE <name> GOLDEN <png>
#                           [SCRIPT <file>] [TOLERANCE <t>])
# Renders the gauge (after the script, when given) to <test>.png in the
# current binary folder and compares it with the golden picture: passes when
# every channel of every pixel is within the tolerance (default 0). On a
# mismatch the host writes <test>.diff.png beside it; a missing golden gets
# the rendered picture beside it (<golden>.new.png). Run as
# `GAUGE_KIT_UPDATE_GOLDENS=1 ctest`, the test writes the golden instead when
# it is missing or differs (GaugeKitGoldenTest.cmake).
function(gauge_kit_add_golden_test test)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "MODULE;GAUGE;GOLDEN;SCRIPT;TOLERANCE" "")
  if(CMAKE_CROSSCOMPILING)
    return()
  endif()
  _gauge_kit_check_test_arguments(gauge_kit_add_golden_test ${test} ${ARG_UNPARSED_ARGUMENTS})
  if(NOT ARG_MODULE OR NOT ARG_GAUGE OR NOT ARG_GOLDEN)
    message(FATAL_ERROR "gauge_kit_add_golden_test(${test}): MODULE, GAUGE and GOLDEN are required")
  endif()
  get_filename_component(golden ${ARG_GOLDEN} ABSOLUTE)
  set(script "")
  if(ARG_SCRIPT)
    get_filename_component(script ${ARG_SCRIPT} ABSOLUTE)
  endif()
  if(NOT DEFINED ARG_TOLERANCE)
    set(ARG_TOLERANCE 0)
  endif()
  add_test(NAME ${test}
           COMMAND ${CMAKE_COMMAND} -DHOST=$<TARGET_FILE:GaugeKit::panel-host> -DMODULE=$<TARGET_FILE:${ARG_MODULE}>
                   -DGAUGE=${ARG_GAUGE} -DSCRIPT=${script} -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/${test}.png
                   -DGOLDEN=${golden} -DTOLERANCE=${ARG_TOLERANCE} -P ${_gauge_kit_golden_script})
endfunction()
