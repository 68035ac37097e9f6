# Writes OUT: the host's catalogue of variables and key events for the
# installed guides, as `panel-host variables` (HOST) prints it: the same
# table the host reads, so the guides cannot drift from it.
execute_process(COMMAND ${HOST} variables OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${HOST} variables failed (${status})")
endif()
file(WRITE ${OUT} "# Host variables and key events

What this panel host knows: the host variables an element can read (by its id,
`.source = ID`) with the unit each holds and the range the live page's slider
takes, and the key events a mouse region can send (`mouse_key_event(box,
cursor, ID)`) with what each means. A gauge may read any variable id and send
any key event; these are the ones the host names. Which of the variables a
FlightGear feed sets, and from what, is in flightgear.md.

`panel-host variables` prints this; `panel-host variables --json` prints it as
one line of JSON: `{\"variables\": [{\"id\", \"name\", \"unit\", \"min\", \"max\"}, ...],
\"key_events\": [{\"id\", \"name\"}, ...]}`.

```text
${table}```
")
