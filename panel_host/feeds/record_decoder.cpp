/*
 * Decodes one record of a GenericProtocol feed, in ASCII or binary form, into a time and variable
 * values. The constructor works out the binary record length and whether string chunks make it
 * variable. decode clears the output and picks decode_ascii or decode_binary. Each walks the
 * protocol's chunks, turns a field into the number sent and passes it to deliver, which converts
 * it for the host and files it. Each failure comes back as a message naming the 1-based field.
 */
#include "record_decoder.h"

#include <fmt/format.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace panel_host::feeds {
namespace {

// A binary footer is one 4-byte word after all chunks.
constexpr std::size_t kFooterSize = 4;

// Reads an N-byte unsigned integer in the protocol's byte order.
template <typename Unsigned>
Unsigned read_unsigned(const char* bytes, ByteOrder order) {
  Unsigned value = 0;
  // Host order copies the bytes as they lie; any other order reads the most significant byte
  // first, so bytes 01 02 as a uint16_t give 0x0102 = 258.
  if (order == ByteOrder::host) {
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
  for (std::size_t i = 0; i < sizeof value; ++i)
    value = static_cast<Unsigned>((value << 8) | static_cast<unsigned char>(bytes[i]));
  return value;
}

// Quotes at most 24 characters of a field, with control and non-ASCII bytes shown as '?'.
std::string shown(std::string_view field) {
  constexpr std::size_t kLongest = 24;
  std::string text(field.substr(0, kLongest));
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
  return "'" + text + (field.size() > kLongest ? "...'" : "'");
}

// A number as printf wrote it under the field's conversion.
std::optional<double> parse_number(std::string_view text, FieldFormat::Number number) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Spaces on both sides and one leading '+' are removed, since printf's width and '+' flags write
  // them and from_chars accepts neither.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  const char* end = text.data() + text.size();
  if (number == FieldFormat::Number::floating) {
    double value = 0;
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
  }
  // The sign comes off by hand because from_chars into an unsigned type refuses '-'; the magnitude
  // is then negated as a double.
  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  int base = 10;
  if (number == FieldFormat::Number::hexadecimal) {
    base = 16;
    // A "0x" prefix, as %#x writes it, is optional.
    if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  } else if (number == FieldFormat::Number::octal) {
    base = 8;
  }
  std::uint64_t magnitude = 0;
  const auto result = std::from_chars(text.data(), end, magnitude, base);
  // text.empty() catches a lone "-" or "0x"; a magnitude beyond uint64_t fails with an
  // out-of-range error.
  if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
  const double value = static_cast<double>(magnitude);
  return negative ? -value : value;
}

}  // namespace

// Wire size of each type; a string's 4 bytes are its length prefix, and its contents follow.
std::size_t binary_size(ChunkType type) {
  switch (type) {
    case ChunkType::boolean:
    case ChunkType::byte:
      return 1;
    case ChunkType::word:
      return 2;
    case ChunkType::double_float:
      return 8;
    case ChunkType::integer:
    case ChunkType::fixed:
    case ChunkType::single_float:
    case ChunkType::string:
      return 4;
  }
  return 4;
}

// Without strings fixed_binary_length_ is the whole record length; with strings it is the least a
// record can take, leaving out string contents.
RecordDecoder::RecordDecoder(GenericProtocol protocol) : protocol_(std::move(protocol)) {
  for (const ProtocolChunk& chunk : protocol_.chunks) {
    fixed_binary_length_ += binary_size(chunk.type);
    has_strings_ = has_strings_ || chunk.type == ChunkType::string;
  }
  if (protocol_.footer != BinaryFooter::none) fixed_binary_length_ += kFooterSize;
}

std::string_view RecordDecoder::without_line_separator(std::string_view record) const {
  const std::string& separator = protocol_.line_separator;
  // Removes at most one trailing separator.
  if (!separator.empty() && record.ends_with(separator)) record.remove_suffix(separator.size());
  return record;
}

std::optional<std::string> RecordDecoder::decode(std::string_view record, DecodedRecord& out) const {
  // On failure `out` may still hold values from the fields before the bad one.
  out.time.reset();
  out.values.clear();
  return protocol_.binary_mode ? decode_binary(record, out) : decode_ascii(record, out);
}

std::optional<std::string> RecordDecoder::deliver(std::size_t index, const ProtocolChunk& chunk, double sent,
                                                  DecodedRecord& out) const {
  // index + 1 makes field numbers in messages 1-based.
  if (!std::isfinite(sent))
    return fmt::format("field {} ({}) {} is not a finite number", index + 1, chunk.name, sent);
  const double value = chunk.host_value(sent);
  if (!std::isfinite(value))
    return fmt::format("field {} ({}) {} × {} + {} is out of range", index + 1, chunk.name, sent,
                       chunk.variable_factor, chunk.variable_offset);
  if (chunk.target == ChunkTarget::time)
    out.time = value;
  else
    out.values.push_back({chunk.variable, value});
  return std::nullopt;
}

std::optional<std::string> RecordDecoder::decode_ascii(std::string_view record, DecodedRecord& out) const {
  const std::vector<ProtocolChunk>& chunks = protocol_.chunks;
  const std::string& separator = protocol_.var_separator;
  // The field count is the separators plus one: "1,2,3" with "," gives 3. With no separator the
  // record is one field, so only a one-chunk protocol fits.
  std::size_t fields = 1;
  if (!separator.empty())
    for (std::size_t at = 0; (at = record.find(separator, at)) != std::string_view::npos;
         at += separator.size())
      ++fields;
  if (fields != chunks.size())
    return fmt::format("{} fields where the protocol has {}", fields, chunks.size());

  std::size_t start = 0;
  for (std::size_t index = 0; index < chunks.size(); ++index) {
    // The last field runs to the end of the record, the others up to the next separator.
    const std::size_t end = index + 1 < chunks.size() ? record.find(separator, start) : record.size();
    const std::string_view field = record.substr(start, end - start);
    start = end + separator.size();
    const ProtocolChunk& chunk = chunks[index];
    // Unused fields still count for position but are not parsed.
    if (chunk.target == ChunkTarget::none) continue;
    const FieldFormat& format = chunk.field;
    // The prefix and suffix must frame the field: with "alt=" and " m", the field "alt=12.5 m"
    // leaves "12.5" to parse.
    if (field.size() < format.prefix.size() + format.suffix.size() || !field.starts_with(format.prefix) ||
        !field.ends_with(format.suffix))
      return fmt::format("field {} ({}) {} does not match its format '{}'", index + 1, chunk.name,
                         shown(field), chunk.format);
    const std::string_view number =
        field.substr(format.prefix.size(), field.size() - format.prefix.size() - format.suffix.size());
    const std::optional<double> value = parse_number(number, format.number);
    if (!value) return fmt::format("field {} ({}) {} is not a number", index + 1, chunk.name, shown(field));
    if (!std::isfinite(*value))
      return fmt::format("field {} ({}) {} is not a finite number", index + 1, chunk.name, shown(field));
    if (auto problem = deliver(index, chunk, *value, out)) return problem;
  }
  return std::nullopt;
}

// Without strings the length is fixed, and longer input still gives that length. With strings each
// prefix is read as a signed int32_t and must fit in what remains, so the walk stays inside
// `bytes`.
std::optional<std::size_t> RecordDecoder::binary_record_length(std::string_view bytes) const {
  if (!has_strings_) {
    if (bytes.size() < fixed_binary_length_) return std::nullopt;
    return fixed_binary_length_;
  }
  std::size_t at = 0;
  for (const ProtocolChunk& chunk : protocol_.chunks) {
    const std::size_t size = binary_size(chunk.type);
    if (bytes.size() - at < size) return std::nullopt;
    if (chunk.type == ChunkType::string) {
      const auto length =
          static_cast<std::int32_t>(read_unsigned<std::uint32_t>(bytes.data() + at, protocol_.byte_order));
      if (length < 0 || static_cast<std::size_t>(length) > bytes.size() - at - size) return std::nullopt;
      at += static_cast<std::size_t>(length);
    }
    at += size;
  }
  if (protocol_.footer != BinaryFooter::none) at += kFooterSize;
  if (at > bytes.size()) return std::nullopt;
  return at;
}

std::optional<std::string> RecordDecoder::decode_binary(std::string_view record, DecodedRecord& out) const {
  const std::optional<std::size_t> length = binary_record_length(record);
  // The record must be exactly one record long; the message tells a fixed-length mismatch, a
  // string-dependent length mismatch and a record cut short apart.
  if (!length || *length != record.size()) {
    if (!has_strings_)
      return fmt::format("{} bytes where the protocol's records have {}", record.size(),
                         fixed_binary_length_);
    return length ? fmt::format("{} bytes where this record's chunks take {}", record.size(), *length)
                  : fmt::format("{} bytes end inside the record (a string runs past the end, or it is short)",
                                record.size());
  }
  const ByteOrder order = protocol_.byte_order;
  const char* at = record.data();
  for (std::size_t index = 0; index < protocol_.chunks.size(); ++index) {
    const ProtocolChunk& chunk = protocol_.chunks[index];
    double sent = 0;
    switch (chunk.type) {
      case ChunkType::boolean:
        sent = *at != 0 ? 1.0 : 0.0;
        break;
      case ChunkType::byte:
        // byte, word and integer are signed: a byte 0xFF gives −1.
        sent = static_cast<std::int8_t>(*at);
        break;
      case ChunkType::word:
        sent = static_cast<std::int16_t>(read_unsigned<std::uint16_t>(at, order));
        break;
      case ChunkType::integer:
        sent = static_cast<std::int32_t>(read_unsigned<std::uint32_t>(at, order));
        break;
      case ChunkType::fixed:
        // 16.16 fixed point: 0x00018000 is 98304 / 65536 = 1.5.
        sent = static_cast<std::int32_t>(read_unsigned<std::uint32_t>(at, order)) / 65536.0;
        break;
      case ChunkType::single_float:
        // Floats are reinterpreted from the ordered bits, so byte order applies to them too.
        sent = std::bit_cast<float>(read_unsigned<std::uint32_t>(at, order));
        break;
      case ChunkType::double_float:
        sent = std::bit_cast<double>(read_unsigned<std::uint64_t>(at, order));
        break;
      case ChunkType::string:
        // Skips the string's contents; the step after the switch skips its 4-byte prefix.
        at += read_unsigned<std::uint32_t>(at, order);
        break;
    }
    at += binary_size(chunk.type);
    if (chunk.target == ChunkTarget::none) continue;
    if (auto problem = deliver(index, chunk, sent, out)) return problem;
  }
  // After the length check the footer lies at record.size() − 4; a length footer must equal the
  // count of bytes before it.
  if (protocol_.footer != BinaryFooter::none) {
    const std::uint32_t footer = read_unsigned<std::uint32_t>(at, order);
    const std::uint32_t expected = protocol_.footer == BinaryFooter::length
                                       ? static_cast<std::uint32_t>(record.size() - kFooterSize)
                                       : protocol_.footer_magic;
    if (footer != expected)
      return fmt::format("footer {:#010x} where the protocol expects {:#010x}", footer, expected);
  }
  return std::nullopt;
}

}  // namespace panel_host::feeds
