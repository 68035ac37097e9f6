# Test modules whose bitmaps are made odd on purpose, for the tests of the
# host's bitmap reading.
#
# add_odd_bitmap_module(<Module> BITMAP_LIST <bitmaps.txt> SOURCES <files...> ID <id> KIND <kind>)
# Builds <Module> from <files...> with the bitmaps of <bitmaps.txt>, except
# bitmap <id>, which odd-bitmap rewrites as <kind> (top-down, short or huge).
include_guard(GLOBAL)

if(NOT TARGET odd-bitmap)
  add_executable(odd-bitmap ${PROJECT_SOURCE_DIR}/tests/support/odd_bitmap.cpp)
  target_link_libraries(odd-bitmap PRIVATE gauges::warnings)
endif()

function(add_odd_bitmap_module name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "BITMAP_LIST;ID;KIND" "SOURCES")
  get_filename_component(list_file ${ARG_BITMAP_LIST} ABSOLUTE)
  _gauge_kit_read_bitmap_list(${list_file} SOURCE)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${name}_bitmaps)
  set(lines "")
  set(odd "")
  foreach(id file size IN ZIP_LISTS SOURCE_IDS SOURCE_FILES SOURCE_SIZES)
    get_filename_component(base ${file} NAME)
    if(id EQUAL ARG_ID)
      set(odd ${folder}/${base})
      add_custom_command(OUTPUT ${odd} COMMAND odd-bitmap ${ARG_KIND} ${file} ${odd} DEPENDS odd-bitmap ${file}
                         COMMENT "Making ${ARG_KIND} bitmap ${id} of ${name}")
    else()
      configure_file(${file} ${folder}/${base} COPYONLY)
    endif()
    string(APPEND lines "${id} ${size} ${base}\n")
  endforeach()
  if(NOT odd)
    message(FATAL_ERROR "add_odd_bitmap_module(${name}): ${list_file} has no bitmap ${ARG_ID}")
  endif()
  file(CONFIGURE OUTPUT ${folder}/bitmaps.txt CONTENT "${lines}")
  add_custom_target(${name}_odd_bitmap DEPENDS ${odd})
  # Odd on purpose: the kit's build-time check would refuse them.
  set(_GAUGE_KIT_UNCHECKED_BITMAPS ON)
  gauge_kit_add_module(${name} BITMAP_LIST ${folder}/bitmaps.txt SOURCES ${ARG_SOURCES})
  add_dependencies(${name}_objects ${name}_odd_bitmap)
endfunction()
