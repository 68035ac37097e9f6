/*
 * Indexes the mapping's watched properties by FlightGear's spelling of their paths, so incoming
 * updates find the chunks they feed and each property's newest value is kept for key bindings. The
 * constructor builds the index once. take consumes updates, while value_of and record_time answer
 * from the index.
 */
#include "property_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace panel_host::feeds {

PropertyTable::PropertyTable(const GenericProtocol& mapping) : mapping_(mapping) {
  // Keyed by flightgear_path, so "/a[0]/b" and "/a/b" share one entry and properties_ keeps only
  // the first spelling.
  const auto watch = [&](const std::string& property) -> Watched& {
    const auto [entry, added] = watched_.try_emplace(flightgear_path(property));
    if (added) properties_.push_back(property);
    return entry->second;
  };
  for (std::size_t index = 0; index < mapping_.chunks.size(); ++index) {
    const ProtocolChunk& chunk = mapping_.chunks[index];
    // If several chunks target the time, the last one is used.
    if (chunk.target == ChunkTarget::time) time_chunk_ = index;
    if (chunk.target != ChunkTarget::variable || chunk.node.empty()) continue;
    watch(chunk.node).chunks.push_back(index);
  }
  // Binding properties get no chunks; they are watched only to keep their value for bound_value.
  for (const KeyBinding& binding : mapping.key_bindings) watch(binding.property);
}

std::optional<std::string> PropertyTable::take(const PropertyUpdate& update,
                                               std::vector<VariableValue>& out) {
  const auto found = watched_.find(update.path);
  if (found == watched_.end())
    return fmt::format("an update for {}, which the mapping does not name", update.path);
  Watched& watched = found->second;
  // Stored before any check, even when empty, so value_of always gives the newest report.
  watched.value = update.value;
  if (watched.chunks.empty()) return std::nullopt;
  if (!update.value)
    return fmt::format("FlightGear has no value for {} (is it a property of this aircraft?)", update.path);
  const double property = std::holds_alternative<bool>(*update.value)
                              ? (std::get<bool>(*update.value) ? 1.0 : 0.0)
                              : std::get<double>(*update.value);
  // All values are computed first, so a chunk that is out of range returns before `out` is
  // touched.
  std::vector<VariableValue> values;
  for (const std::size_t index : watched.chunks) {
    const ProtocolChunk& chunk = mapping_.chunks[index];
    const double value = chunk.host_value(mapping_.sent_value(chunk, property));
    if (!std::isfinite(value))
      return fmt::format("{} ({}): {} is out of range for variable {}", update.path, chunk.name, property,
                         chunk.variable);
    values.push_back({chunk.variable, value});
  }
  // Merges by variable id: a second update to a variable before `out` is drained replaces the
  // earlier value.
  for (const VariableValue& value : values) {
    const auto same =
        std::find_if(out.begin(), out.end(), [&](const VariableValue& v) { return v.id == value.id; });
    if (same == out.end())
      out.push_back(value);
    else
      same->value = value.value;
  }
  return std::nullopt;
}

std::optional<PropertyValue> PropertyTable::value_of(std::string_view property) const {
  const auto found = watched_.find(flightgear_path(property));
  if (found == watched_.end()) return std::nullopt;
  return found->second.value;
}

std::optional<double> PropertyTable::record_time(double sim_time) const {
  if (!time_chunk_) return std::nullopt;
  const ProtocolChunk& chunk = mapping_.chunks[*time_chunk_];
  return chunk.host_value(mapping_.sent_value(chunk, sim_time));
}

}  // namespace panel_host::feeds
