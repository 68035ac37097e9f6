// The messages of FlightGear's property websocket (/PropertyListener of its
// built-in web server): the commands the feed sends and the updates it
// receives, one JSON object per message.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "key_bindings.h"

namespace panel_host::feeds {

// {"path":"/instrumentation/altimeter/setting-inhg","name":"setting-inhg",
//  "value":30.120000,"type":"double","index":0,"ts":35.750000,"nChildren":0}
struct PropertyUpdate {
  std::string path;
  // None: the node has no value (a folder, or a path addListener created).
  std::optional<PropertyValue> value;
  std::optional<double> sim_time;  // "ts": /sim/time/elapsed-sec of the frame that sent it
};

// One message from FlightGear, or why it is not a usable update.
std::variant<PropertyUpdate, std::string> read_property_update(std::string_view message);

// The path as FlightGear writes it back: a leading '/', index [0] left out
// (/engines/engine[0]/rpm comes back as /engines/engine/rpm), no trailing '/'.
std::string flightgear_path(std::string_view property);

// {"command":"addListener","node":"/a/b"}; also "get" and "removeListener".
std::string node_command(std::string_view command, std::string_view property);
// {"command":"set","node":"/a/b","value":30.12}
std::string set_command(std::string_view property, const PropertyValue& value);

}  // namespace panel_host::feeds
