// Decodes one record of a FlightGear generic-protocol feed (a datagram, or a
// line or record of a capture) into the host variables it sets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generic_protocol.h"

namespace panel_host::feeds {

struct VariableValue {
  std::uint32_t id;
  double value;  // × variable-factor + variable-offset already
};

struct DecodedRecord {
  std::optional<double> time;         // seconds, when the protocol has a time chunk
  std::vector<VariableValue> values;  // in chunk order
};

class RecordDecoder {
 public:
  explicit RecordDecoder(GenericProtocol protocol);

  const GenericProtocol& protocol() const { return protocol_; }

  // Decodes `record` (an ASCII record without its line separator, or one
  // binary record with its footer). A record that does not match the
  // protocol leaves `out` unspecified and returns the reason.
  [[nodiscard]] std::optional<std::string> decode(std::string_view record, DecodedRecord& out) const;

  // Binary mode: how many bytes the record at the start of `bytes` takes
  // (its strings' lengths are read from it), or nullopt when `bytes` ends
  // before the record does.
  std::optional<std::size_t> binary_record_length(std::string_view bytes) const;

  // Removes a datagram's trailing line separator (ASCII mode).
  std::string_view without_line_separator(std::string_view record) const;

 private:
  std::optional<std::string> decode_ascii(std::string_view record, DecodedRecord& out) const;
  std::optional<std::string> decode_binary(std::string_view record, DecodedRecord& out) const;
  // Converts a chunk's sent value; a value that is not finite, before or
  // after, is the record's fault.
  std::optional<std::string> deliver(std::size_t index, const ProtocolChunk& chunk, double sent,
                                     DecodedRecord& out) const;

  GenericProtocol protocol_;
  std::size_t fixed_binary_length_ = 0;  // without strings and footer
  bool has_strings_ = false;
};

// The fixed size of a binary chunk (a string's is its length field only).
std::size_t binary_size(ChunkType type);

}  // namespace panel_host::feeds
