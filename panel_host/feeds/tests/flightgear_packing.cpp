/*
 * Builds FlightGear generic-protocol records for tests. ascii_fields splits an ASCII record at the
 * protocol's var separator. ascii_field prints one value with a chunk's printf format.
 * binary_record turns the fields of an ASCII record back into numbers, using the ASCII chunks'
 * number formats. It then packs them by the ASCII chunks' types in the binary protocol's byte
 * order and appends the binary protocol's footer. Both protocols must list the same chunks in the
 * same order. file_bytes reads a whole file.
 */
#include "flightgear_packing.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "feeds/record_decoder.h"

namespace panel_host::feeds::testing {
namespace {

// Appends the value's bytes to out. ByteOrder::host copies them as they lie in memory. Every other
// order writes the most significant byte first; for example, uint16 0x1234 becomes 0x12 then 0x34.
template <typename Unsigned>
void put(std::string& out, Unsigned value, ByteOrder order) {
  char bytes[sizeof value];
  if (order == ByteOrder::host) {
    std::memcpy(bytes, &value, sizeof value);
  } else {
    for (std::size_t i = 0; i < sizeof value; ++i)
      bytes[i] = static_cast<char>(value >> (8 * (sizeof value - 1 - i)));
  }
  out.append(bytes, sizeof value);
}

// The chunk's prefix and suffix are stripped only when it has a number format other than none.
// Hexadecimal and decimal fields are parsed as whole numbers by std::stoll in base 16 or 10; all
// other fields go through std::stod. Text that doesn't parse throws from those calls.
double number_in(const ProtocolChunk& chunk, const std::string& field) {
  std::string digits = field;
  if (chunk.field.number != FieldFormat::Number::none) {
    digits = field.substr(chunk.field.prefix.size(),
                          field.size() - chunk.field.prefix.size() - chunk.field.suffix.size());
  }
  // The base matters only to the stoll branch below.
  const int base = chunk.field.number == FieldFormat::Number::hexadecimal ? 16 : 10;
  if (chunk.field.number == FieldFormat::Number::hexadecimal ||
      chunk.field.number == FieldFormat::Number::decimal)
    return static_cast<double>(std::stoll(digits, nullptr, base));
  return std::stod(digits);
}

}  // namespace

// Splits at every separator, so "a,,b" with "," gives "a", "", "b". An empty record gives one
// empty field, and a trailing separator gives an empty last field.
std::vector<std::string> ascii_fields(const GenericProtocol& protocol, std::string_view record) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = record.find(protocol.var_separator, start);
    fields.emplace_back(
        record.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return fields;
    // Steps over the whole separator, which may be longer than one character.
    start = end + protocol.var_separator.size();
  }
}

// Casts the value so that snprintf's variadic argument matches the chunk's format. Byte, word,
// integer and boolean pass an int. Fixed and float round through float, then pass it back as
// double. Double passes unchanged, and string passes the text. The result is cut to what fits in
// 255 characters.
std::string ascii_field(const ProtocolChunk& chunk, double value, const std::string& text) {
  char buffer[256];
  switch (chunk.type) {
    case ChunkType::byte:
    case ChunkType::word:
    case ChunkType::integer:
    case ChunkType::boolean:
      std::snprintf(buffer, sizeof buffer, chunk.format.c_str(), static_cast<int>(value));
      break;
    case ChunkType::fixed:
    case ChunkType::single_float:
      std::snprintf(buffer, sizeof buffer, chunk.format.c_str(),
                    static_cast<double>(static_cast<float>(value)));
      break;
    case ChunkType::double_float:
      std::snprintf(buffer, sizeof buffer, chunk.format.c_str(), value);
      break;
    case ChunkType::string:
      std::snprintf(buffer, sizeof buffer, chunk.format.c_str(), text.c_str());
      break;
  }
  return buffer;
}

// Throws std::invalid_argument unless there are exactly as many fields as chunks in both
// protocols. Values come from the ASCII chunks; only byte_order and the footer come from the
// binary protocol.
std::string binary_record(const GenericProtocol& binary, const GenericProtocol& ascii,
                          const std::vector<std::string>& fields) {
  if (fields.size() != ascii.chunks.size() || binary.chunks.size() != ascii.chunks.size())
    throw std::invalid_argument("one field per chunk");
  const ByteOrder order = binary.byte_order;
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const ProtocolChunk& chunk = ascii.chunks[i];
    if (chunk.type == ChunkType::string) {
      // A string is a 32-bit length in the record's byte order, then its bytes, with no
      // terminator. For example, "abc" takes 4 + 3 bytes.
      put(out, static_cast<std::uint32_t>(fields[i].size()), order);
      out += fields[i];
      continue;
    }
    const double value = number_in(chunk, fields[i]);
    switch (chunk.type) {
      case ChunkType::boolean:
        // One byte, 1 for any nonzero value.
        out += static_cast<char>(value != 0 ? 1 : 0);
        break;
      case ChunkType::byte:
        // Truncates toward zero to a signed byte.
        out += static_cast<char>(static_cast<std::int8_t>(value));
        break;
      case ChunkType::word:
        // The signed 16-bit value goes through uint16_t so that put shifts its two's-complement
        // bits; for example, -1 packs as 0xFFFF.
        put(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(value)), order);
        break;
      case ChunkType::integer:
        put(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(value)), order);
        break;
      case ChunkType::fixed:
        // 16.16 fixed point, multiplied in float and truncated. For example, 1.5 becomes 98304,
        // which is 0x00018000.
        put(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<float>(value) * 65536.0f)),
            order);
        break;
      case ChunkType::single_float:
        // The float's bits go in as a uint32_t so that put orders its 4 bytes like an integer.
        put(out, std::bit_cast<std::uint32_t>(static_cast<float>(value)), order);
        break;
      case ChunkType::double_float:
        put(out, std::bit_cast<std::uint64_t>(value), order);
        break;
      case ChunkType::string:
        break;
    }
  }
  // The length counts only the bytes before it. For example, two float chunks give 8.
  if (binary.footer == BinaryFooter::length) put(out, static_cast<std::uint32_t>(out.size()), order);
  if (binary.footer == BinaryFooter::magic) put(out, binary.footer_magic, order);
  return out;
}

// Throws std::runtime_error naming the path if the file can't be opened. Binary mode keeps \r\n
// bytes as they are.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

}  // namespace panel_host::feeds::testing
