// The properties a mapping file has the web-server feed watch, FlightGear's
// newest value of each, and the host variables each update sets.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generic_protocol.h"
#include "property_messages.h"
#include "record_decoder.h"

namespace panel_host::feeds {

class PropertyTable {
 public:
  explicit PropertyTable(const GenericProtocol& mapping);

  // Each property to watch once, as the mapping writes it: the nodes of the
  // chunks that feed a variable, then those of the key bindings. (The time
  // comes with every update, in its "ts".)
  const std::vector<std::string>& properties() const { return properties_; }

  // Takes an update: adds the values it gives the chunks that read its
  // property to `out` (newest value per variable), or says why it sets
  // nothing. The property's value is kept either way.
  [[nodiscard]] std::optional<std::string> take(const PropertyUpdate& update,
                                                std::vector<VariableValue>& out);

  bool watches(std::string_view property) const { return watched_.contains(flightgear_path(property)); }
  // FlightGear's newest value of a property the table watches.
  std::optional<PropertyValue> value_of(std::string_view property) const;
  // The record time of an update's "ts", converted as the time chunk says;
  // none without a time chunk.
  std::optional<double> record_time(double sim_time) const;

 private:
  struct Watched {
    std::vector<std::size_t> chunks;  // indices into mapping_.chunks
    std::optional<PropertyValue> value;
  };

  GenericProtocol mapping_;
  std::optional<std::size_t> time_chunk_;
  std::vector<std::string> properties_;
  std::map<std::string, Watched, std::less<>> watched_;  // by FlightGear's path
};

}  // namespace panel_host::feeds
