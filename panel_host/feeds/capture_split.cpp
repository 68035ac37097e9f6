/*
 * Cuts a capture into CaptureRecord views that point into the capture, without copying. ASCII
 * captures lose one leading preamble and one trailing postamble, then split at the line separator
 * while newlines are counted for line numbers. Binary captures are cut at the length the decoder
 * reports for each record. split_capture picks the path by binary_mode, and record_place turns a
 * record into the place text used in messages.
 */
#include "capture_split.h"

#include <fmt/format.h>

#include <algorithm>

namespace panel_host::feeds {
namespace {

std::vector<CaptureRecord> split_ascii(const GenericProtocol& protocol, std::string_view capture) {
  std::vector<CaptureRecord> records;
  std::size_t offset = 0;
  // The preamble is stripped only once, and only at the very start.
  if (!protocol.preamble.empty() && capture.starts_with(protocol.preamble)) offset = protocol.preamble.size();
  // The postamble is dropped only when it does not overlap a stripped preamble.
  if (!protocol.postamble.empty() && capture.ends_with(protocol.postamble) &&
      capture.size() - protocol.postamble.size() >= offset)
    capture.remove_suffix(protocol.postamble.size());

  const std::string_view separator = protocol.line_separator;
  std::size_t line =
      1 + static_cast<std::size_t>(std::count(capture.begin(), capture.begin() + offset, '\n'));
  while (offset < capture.size()) {
    // With no separator, everything after the preamble is one record.
    std::size_t end = separator.empty() ? capture.size() : capture.find(separator, offset);
    if (end == std::string_view::npos) end = capture.size();
    const std::string_view bytes = capture.substr(offset, end - offset);
    records.push_back({bytes, records.size(), offset, line});
    line += static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    // A trailing separator moves offset to the capture's size, so "a\nb\n" gives two records and
    // no empty third one; "a\n\nb" does give an empty middle record.
    offset = end + separator.size();
    // The separator's newlines count only when a separator was found, not when the record ran to
    // the end.
    if (end < capture.size())
      line += static_cast<std::size_t>(std::count(separator.begin(), separator.end(), '\n'));
  }
  return records;
}

std::vector<CaptureRecord> split_binary(const RecordDecoder& decoder, std::string_view capture) {
  std::vector<CaptureRecord> records;
  std::size_t offset = 0;
  while (offset < capture.size()) {
    const std::string_view rest = capture.substr(offset);
    // When the decoder cannot size the rest, the rest is taken whole, which ends the loop.
    const std::size_t length = decoder.binary_record_length(rest).value_or(rest.size());
    records.push_back({rest.substr(0, length), records.size(), offset, 0});
    offset += length;
  }
  return records;
}

}  // namespace

std::vector<CaptureRecord> split_capture(const RecordDecoder& decoder, std::string_view capture) {
  const GenericProtocol& protocol = decoder.protocol();
  return protocol.binary_mode ? split_binary(decoder, capture) : split_ascii(protocol, capture);
}

std::string record_place(const GenericProtocol& protocol, std::string_view file,
                         const CaptureRecord& record) {
  if (protocol.binary_mode)
    return fmt::format("{}: record {} at byte {}", file, record.index + 1, record.offset);
  return fmt::format("{}:{}", file, record.line);
}

}  // namespace panel_host::feeds
