// A FlightGear generic-protocol file (<PropertyList><generic><output>), as
// FlightGear reads it from its Protocol/ folder, plus the three children the
// host adds to a chunk: <variable>, <variable-factor> and <variable-offset>.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

  bool has_time() const;
  std::size_t variable_count() const;
};

// Reads a protocol file; a file that is not XML or not a usable generic
// output protocol throws HostError "FILE:LINE: what is wrong".
GenericProtocol read_generic_protocol(const std::filesystem::path& path);
// The same from text; `file` names it in messages.
GenericProtocol parse_generic_protocol(std::string_view xml, const std::string& file);

std::string_view chunk_type_name(ChunkType type);

}  // namespace panel_host::feeds
