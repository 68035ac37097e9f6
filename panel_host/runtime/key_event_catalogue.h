// The key events this host knows: the ids the modules' knobs send (by their
// mouse regions or the trigger-key-event service) and what each means to the
// host. The host records every key event it is sent, known or not; `panel-host
// variables` lists these, so that an author picks an id the host names.
#pragma once

#include <cstdint>
#include <span>

namespace panel_host {

struct CatalogueKeyEvent {
  std::uint32_t id;
  const char* name;
};

// Every key event the host knows, ascending by id.
std::span<const CatalogueKeyEvent> key_event_catalogue();

}  // namespace panel_host
