// Splits a capture of a FlightGear generic-protocol feed into its records:
// ASCII captures at the line separator, binary captures back to back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "record_decoder.h"

namespace panel_host::feeds {

struct CaptureRecord {
  std::string_view bytes;  // without the line separator
  std::size_t index = 0;   // from 0, in capture order
  std::size_t offset = 0;  // of its first byte
  std::size_t line = 0;    // of its first byte, from 1 (ASCII captures)
};

// A binary capture's tail too short for a record comes last, whole, so that
// decoding it names what is wrong; the views point into `capture`.
std::vector<CaptureRecord> split_capture(const RecordDecoder& decoder, std::string_view capture);

// Where a record is, for messages: "FILE:12" (its line) in an ASCII capture,
// "FILE: record 12 at byte 480" (counted from 1) in a binary one.
std::string record_place(const GenericProtocol& protocol, std::string_view file, const CaptureRecord& record);

}  // namespace panel_host::feeds
