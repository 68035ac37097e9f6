// A mapping file: a FlightGear generic-protocol file
// (<PropertyList><generic><output>), as FlightGear reads it from its
// Protocol/ folder, plus what the host adds and FlightGear ignores: three
// children of a chunk (<variable>, <variable-factor>, <variable-offset>),
// <key-bindings> and <feed-lost> (key_bindings.h). One file serves the UDP
// feed, the web-server feed and `import`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "key_bindings.h"

namespace panel_host::feeds {

// FlightGear's chunk types; `byte` and `word` are its 1- and 2-byte integers.
enum class ChunkType { boolean, byte, word, integer, fixed, single_float, double_float, string };

// What a chunk feeds: nothing (decoded and skipped), the record's simulation
// time in seconds, or a host variable.
enum class ChunkTarget { none, time, variable };

// How an ASCII field was written: the format's literal text around its one
// conversion, and how the conversion writes a number.
struct FieldFormat {
  enum class Number { none, decimal, hexadecimal, octal, floating };
  std::string prefix;
  std::string suffix;
  Number number = Number::none;
  char conversion = 0;  // d, x, f, e, g, ...
  int precision = -1;   // none given
};

struct ProtocolChunk {
  std::string name;
  std::string node;
  ChunkType type = ChunkType::integer;
  std::string format = "%d";
  FieldFormat field;
  // FlightGear's own factor and offset, applied before it sends the value.
  double factor = 1.0;
  double offset = 0.0;
  ChunkTarget target = ChunkTarget::none;
  std::uint32_t variable = 0;
  // The host's: host value = sent value × variable_factor + variable_offset.
  double variable_factor = 1.0;
  double variable_offset = 0.0;
  int line = 0;

  // The host's value for the value FlightGear sent.
  double host_value(double sent) const { return sent * variable_factor + variable_offset; }
};

enum class ByteOrder { network, host };
enum class BinaryFooter { none, length, magic };

struct GenericProtocol {
  std::string file;  // as named in messages
  bool binary_mode = false;
  std::string var_separator;
  std::string line_separator;
  std::string preamble;
  std::string postamble;
  ByteOrder byte_order = ByteOrder::network;
  BinaryFooter footer = BinaryFooter::none;
  std::uint32_t footer_magic = 0;
  std::vector<ProtocolChunk> chunks;
  std::vector<KeyBinding> key_bindings;
  std::vector<std::int32_t> lost_failures;  // failure keys to set while the feed is lost

  bool has_time() const;
  std::size_t variable_count() const;
  // The value FlightGear's generic protocol sends for a property's value, as
  // the record decoder reads it back: FlightGear's factor and offset and its
  // casts by type, and in ASCII the rounding of the chunk's format. The
  // web-server feed takes raw property values through it, so that a value
  // means the same host value whichever way it came. NaN where FlightGear's
  // own cast would go out of range.
  double sent_value(const ProtocolChunk& chunk, double property) const;
};

// Reads a protocol file; a file that is not XML or not a usable generic
// output protocol throws HostError "FILE:LINE: what is wrong".
GenericProtocol read_generic_protocol(const std::filesystem::path& path);
// The same from text; `file` names it in messages.
GenericProtocol parse_generic_protocol(std::string_view xml, const std::string& file);

std::string_view chunk_type_name(ChunkType type);

}  // namespace panel_host::feeds
