// Records packed as FlightGear's generic protocol sends them, for tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "feeds/generic_protocol.h"

namespace panel_host::feeds::testing {

// The fields of an ASCII record, split at the protocol's var separator.
std::vector<std::string> ascii_fields(const GenericProtocol& protocol, std::string_view record);

// FlightGear's ASCII field for a chunk: printf of its format with the value
// cast as FlightGear casts it (int, bool, float or double; text for strings).
std::string ascii_field(const ProtocolChunk& chunk, double value, const std::string& text = {});

// The binary record FlightGear sends for the values an ASCII record of
// `ascii` shows: each chunk packed by its type in the byte order of `binary`
// (the same chunks in binary mode), then its footer.
std::string binary_record(const GenericProtocol& binary, const GenericProtocol& ascii,
                          const std::vector<std::string>& fields);

// The whole file, read as bytes.
std::string file_bytes(const std::string& path);

}  // namespace panel_host::feeds::testing
