/*
 * Parses a FlightGear generic output protocol with tinyxml2 into a GenericProtocol and reports the
 * first problem with its file and line. It also models how FlightGear turns a property into the
 * value it sends. ProtocolReader::read walks <generic><output>: separators, framing and the binary
 * layout, then each <chunk> with its type, format, scaling and host-side <variable>. It then
 * checks that no time or variable is fed twice and parses the ASCII format of each chunk that
 * feeds something. sent_value repeats FlightGear's casts and, in ASCII, the printf rounding, so
 * that decoded and web-server values agree.
 */
#include "generic_protocol.h"

#include <tinyxml2.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>

#include "common/host_error.h"
#include "key_bindings.h"
#include "platform/input_files.h"
#include "xml_reading.h"

namespace panel_host::feeds {
namespace {

using tinyxml2::XMLElement;

struct NamedType {
  std::string_view name;
  ChunkType type;
};
// The same table serves parsing <type> and chunk_type_name.
constexpr NamedType kChunkTypes[] = {
    {"bool", ChunkType::boolean},        {"byte", ChunkType::byte},     {"word", ChunkType::word},
    {"int", ChunkType::integer},         {"fixed", ChunkType::fixed},   {"float", ChunkType::single_float},
    {"double", ChunkType::double_float}, {"string", ChunkType::string},
};

struct NamedSeparator {
  std::string_view name;
  std::string_view text;
};
// A separator is matched against these names after unescaping; any other text is used literally as
// the separator.
constexpr NamedSeparator kSeparators[] = {
    {"newline", "\n"},        {"tab", "\t"},         {"space", " "}, {"formfeed", "\f"},
    {"carriagereturn", "\r"}, {"verticaltab", "\v"}, {"comma", ","}, {"semicolon", ";"},
};

class ProtocolReader : public XmlReading {
 public:
  using XmlReading::XmlReading;

  // FlightGear's escapes in separators and formats (\n, \t, \\, ...).
  static std::string unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // A lone backslash at the end is kept as written.
      if (text[i] != '\\' || i + 1 == text.size()) {
        out += text[i];
        continue;
      }
      const char next = text[++i];
      switch (next) {
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'f':
          out += '\f';
          break;
        case 'v':
          out += '\v';
          break;
        case 'a':
          out += '\a';
          break;
        case 'b':
          out += '\b';
          break;
        // An unknown escape keeps only the escaped character, so "\\\\" gives one backslash and
        // "\\," gives ",".
        default:
          out += next;
          break;
      }
    }
    return out;
  }

  static std::string separator(const XMLElement* element) {
    if (!element) return {};
    const std::string text = unescaped(text_of(element));
    for (const auto& named : kSeparators)
      if (text == named.name) return std::string(named.text);
    return text;
  }

  // The format's one conversion and its literal text; printf's %% is a '%'.
  FieldFormat field_format(const ProtocolChunk& chunk) const {
    FieldFormat field;
    // Literal text goes to the prefix until the conversion is read, then to the suffix.
    std::string* literal = &field.prefix;
    const std::string& format = chunk.format;
    for (std::size_t i = 0; i < format.size(); ++i) {
      if (format[i] != '%') {
        *literal += format[i];
        continue;
      }
      if (i + 1 < format.size() && format[i + 1] == '%') {
        *literal += '%';
        ++i;
        continue;
      }
      // Any conversion after the first is an error.
      if (field.number != FieldFormat::Number::none || literal == &field.suffix)
        fail(chunk.line, "chunk '" + chunk.name + "': format '" + format + "' has more than one conversion");
      // Skips flags, width, precision and length modifiers; the next character is the conversion
      // letter, or '\0' when the format ends first, which then fails below.
      const auto conversion = format.find_first_not_of("-+ #0123456789.hlLqjzt", i + 1);
      const char letter = conversion == std::string::npos ? '\0' : format[conversion];
      const std::string modifiers =
          format.substr(i + 1, conversion == std::string::npos ? std::string::npos : conversion - i - 1);
      // "%.3f" gives precision 3 and "%." gives 0, as in printf; accumulation stops once the value
      // reaches 1000.
      if (const auto dot = modifiers.find('.'); dot != std::string::npos) {
        field.precision = 0;
        for (std::size_t digit = dot + 1;
             digit < modifiers.size() && std::isdigit(static_cast<unsigned char>(modifiers[digit])) &&
             field.precision < 1000;
             ++digit)
          field.precision = field.precision * 10 + (modifiers[digit] - '0');
      }
      field.conversion = letter;
      switch (letter) {
        case 'd':
        case 'i':
        case 'u':
          field.number = FieldFormat::Number::decimal;
          break;
        case 'x':
        case 'X':
          field.number = FieldFormat::Number::hexadecimal;
          break;
        case 'o':
          field.number = FieldFormat::Number::octal;
          break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
          field.number = FieldFormat::Number::floating;
          break;
        default:
          fail(chunk.line, "chunk '" + chunk.name + "': format '" + format +
                               "' does not write a number (use %d, %f, %e, %g, %x or %o)");
      }
      literal = &field.suffix;
      // The loop's ++i then resumes after the conversion letter.
      i = conversion;
    }
    // A format of literal text only, or only "%%", writes no value.
    if (field.number == FieldFormat::Number::none)
      fail(chunk.line, "chunk '" + chunk.name + "': format '" + format + "' writes no value");
    return field;
  }

  void read_target(ProtocolChunk& chunk, const XMLElement* element) const {
    const std::string text = trimmed(text_of(element));
    if (text == "time") {
      chunk.target = ChunkTarget::time;
      return;
    }
    std::uint32_t id = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, id);
    // Rejects empty text, trailing characters, a sign, values beyond uint32 and 0; surrounding
    // whitespace was already trimmed.
    if (text.empty() || result.ec != std::errc() || result.ptr != end || id == 0)
      fail(element->GetLineNum(), "chunk '" + chunk.name + "': <variable> '" + text +
                                      "' is neither a host variable id (a number from 1) nor 'time'");
    chunk.target = ChunkTarget::variable;
    chunk.variable = id;
  }

  ProtocolChunk chunk(const XMLElement* element) const {
    ProtocolChunk chunk;
    chunk.line = element->GetLineNum();
    if (const XMLElement* name = element->FirstChildElement("name")) chunk.name = trimmed(text_of(name));
    // An unnamed chunk is named by its line, so messages can still point at it.
    if (chunk.name.empty()) chunk.name = "at line " + std::to_string(chunk.line);
    if (const XMLElement* node = element->FirstChildElement("node")) chunk.node = trimmed(text_of(node));
    if (const XMLElement* type = element->FirstChildElement("type")) {
      const std::string text = trimmed(text_of(type));
      const auto* found = std::find_if(std::begin(kChunkTypes), std::end(kChunkTypes),
                                       [&](const NamedType& named) { return named.name == text; });
      if (found == std::end(kChunkTypes))
        fail(type->GetLineNum(), "chunk '" + chunk.name + "': unknown type '" + text +
                                     "' (bool, byte, word, int, fixed, float, double or string)");
      chunk.type = found->type;
    }
    if (const XMLElement* format = element->FirstChildElement("format"))
      chunk.format = unescaped(text_of(format));
    // Children are looked up by name, so their order inside <chunk> does not matter.
    if (const XMLElement* factor = element->FirstChildElement("factor")) chunk.factor = number(factor);
    if (const XMLElement* offset = element->FirstChildElement("offset")) chunk.offset = number(offset);

    const XMLElement* variable = element->FirstChildElement("variable");
    if (variable) {
      // At most one <variable> per chunk.
      if (const XMLElement* second = variable->NextSiblingElement("variable"))
        fail(second->GetLineNum(), "chunk '" + chunk.name + "' has a second <variable>");
      read_target(chunk, variable);
      // The type is already known here whatever the XML order, so a string chunk with a <variable>
      // always fails.
      if (chunk.type == ChunkType::string)
        fail(variable->GetLineNum(),
             "chunk '" + chunk.name + "' is a string; only a number can feed <variable>");
    }
    // Each scaling tag needs a <variable> and may appear once; the tag's name picks which field
    // gets the number.
    for (const char* tag : {"variable-factor", "variable-offset"}) {
      const XMLElement* scaling = element->FirstChildElement(tag);
      if (!scaling) continue;
      if (!variable)
        fail(scaling->GetLineNum(), "chunk '" + chunk.name + "' has <" + tag + "> but no <variable>");
      if (const XMLElement* second = scaling->NextSiblingElement(tag))
        fail(second->GetLineNum(), "chunk '" + chunk.name + "' has a second <" + tag + ">");
      (std::string_view(tag) == "variable-factor" ? chunk.variable_factor : chunk.variable_offset) =
          number(scaling);
    }
    return chunk;
  }

  GenericProtocol read(std::string_view xml) const {
    tinyxml2::XMLDocument document;
    if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
      // The reported line is clamped to at least 1.
      const int line = std::max(document.ErrorLineNum(), 1);
      fail(line, std::string("not XML: ") + tinyxml2::XMLDocument::ErrorIDToName(document.ErrorID()));
    }
    const XMLElement* root = document.RootElement();
    if (!root || std::string_view(root->Name()) != "PropertyList")
      fail(root ? root->GetLineNum() : 1, "the root element is not <PropertyList>");
    const XMLElement* generic = root->FirstChildElement("generic");
    const XMLElement* output = generic ? generic->FirstChildElement("output") : nullptr;
    // Only the output section is read; an <input> section alone fails.
    if (!output)
      fail(generic ? generic->GetLineNum() : root->GetLineNum(),
           "no <generic><output> section (the host reads FlightGear's output protocol)");

    GenericProtocol protocol;
    protocol.file = file();
    if (const XMLElement* mode = output->FirstChildElement("binary_mode")) protocol.binary_mode = flag(mode);
    protocol.var_separator = separator(output->FirstChildElement("var_separator"));
    protocol.line_separator = separator(output->FirstChildElement("line_separator"));
    if (const XMLElement* preamble = output->FirstChildElement("preamble"))
      protocol.preamble = unescaped(text_of(preamble));
    if (const XMLElement* postamble = output->FirstChildElement("postamble"))
      protocol.postamble = unescaped(text_of(postamble));
    // Byte order and footer are read only in binary mode; ASCII ignores them.
    if (protocol.binary_mode) read_binary_layout(protocol, output);

    // Maps a variable id to the chunk that fed it first. The pointers into protocol.chunks are
    // taken only after every chunk has been pushed, so later growth of the vector cannot
    // invalidate them.
    std::map<std::uint32_t, const ProtocolChunk*> fed;
    const ProtocolChunk* time = nullptr;
    for (const XMLElement* element = output->FirstChildElement("chunk"); element;
         element = element->NextSiblingElement("chunk"))
      protocol.chunks.push_back(chunk(element));
    if (protocol.chunks.empty()) fail(output->GetLineNum(), "<output> has no <chunk>");
    // Several ASCII chunks cannot be told apart without a separator; one chunk needs none.
    if (!protocol.binary_mode && protocol.chunks.size() > 1 && protocol.var_separator.empty())
      fail(output->GetLineNum(), "<output> has several chunks but no <var_separator> between them");
    for (ProtocolChunk& chunk : protocol.chunks) {
      if (chunk.target == ChunkTarget::none) continue;
      // Binds a reference to the slot to check and fill: the time pointer or the map entry, which
      // starts as null on first lookup.
      const ProtocolChunk*& earlier = chunk.target == ChunkTarget::time ? time : fed[chunk.variable];
      if (earlier)
        fail(chunk.line,
             "chunk '" + chunk.name + "' feeds " +
                 (chunk.target == ChunkTarget::time ? std::string("the time")
                                                    : "variable " + std::to_string(chunk.variable)) +
                 ", which chunk '" + earlier->name + "' (line " + std::to_string(earlier->line) +
                 ") already feeds");
      earlier = &chunk;
      // Only chunks that feed something get their format parsed; the others keep a FieldFormat
      // whose number is none.
      if (!protocol.binary_mode) chunk.field = field_format(chunk);
    }
    protocol.key_bindings = read_key_bindings(*root, *this);
    protocol.lost_failures = read_lost_failures(*root, *this);
    return protocol;
  }

  void read_binary_layout(GenericProtocol& protocol, const XMLElement* output) const {
    if (const XMLElement* order = output->FirstChildElement("byte_order")) {
      const std::string text = trimmed(text_of(order));
      // Network order is the default; only "host" changes it.
      if (text == "host")
        protocol.byte_order = ByteOrder::host;
      else if (text != "network")
        fail(order->GetLineNum(), "<byte_order> '" + text + "' is neither network nor host");
    }
    const XMLElement* footer = output->FirstChildElement("binary_footer");
    if (!footer) return;
    const std::string text = trimmed(text_of(footer));
    if (text == "none") return;
    if (text == "length") {
      protocol.footer = BinaryFooter::length;
      return;
    }
    // magic,0x12345678 (FlightGear reads the number as C does: 0x hex, 0 octal, else decimal).
    if (text.starts_with("magic,")) {
      const std::string digits = text.substr(6);
      errno = 0;
      char* end = nullptr;
      const long long value = std::strtoll(digits.c_str(), &end, 0);
      if (!digits.empty() && end == digits.c_str() + digits.size() && errno == 0 && value >= INT32_MIN &&
          value <= UINT32_MAX) {
        protocol.footer = BinaryFooter::magic;
        protocol.footer_magic = static_cast<std::uint32_t>(value);
        return;
      }
    }
    // Any other text, including a magic number that does not parse or is out of range, fails.
    fail(footer->GetLineNum(), "<binary_footer> '" + text + "' is none, length or magic,NUMBER");
  }
};

}  // namespace

namespace {

// NaN marks a value FlightGear's cast could not produce.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// C's (int) and (float), where they are defined.
double as_int(double value) {
  // Truncates toward zero like C's (int), so -2.7 gives -2; magnitudes of 2^31 or more give NaN.
  return std::abs(value) < 2147483648.0 ? std::trunc(value) : kNoValue;
}
double as_float(double value) {
  // Rounds to float precision; beyond float's range gives NaN.
  return std::abs(value) <= std::numeric_limits<float>::max() ? static_cast<double>(static_cast<float>(value))
                                                              : kNoValue;
}

// The number printf writes for `value` under the field's conversion.
double as_printed(const FieldFormat& field, double value) {
  // Integer conversions print the truncated value.
  if (field.number != FieldFormat::Number::floating) return as_int(value);
  // Builds a format such as "%.*g" from the field's letter; a missing precision means printf's 6.
  const char format[] = {'%', '.', '*', field.conversion, '\0'};
  const int precision = field.precision < 0 ? 6 : field.precision;
  const int length = std::snprintf(nullptr, 0, format, precision, value);
  if (length <= 0) return kNoValue;
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, precision, value);
  double printed = kNoValue;
  // Reading the printed text back makes "%.2f" of 3.14159 come back as 3.14.
  std::from_chars(text.data(), text.data() + length, printed);
  return printed;
}

}  // namespace

double GenericProtocol::sent_value(const ProtocolChunk& chunk, double property) const {
  // A non-finite property never yields a sent value.
  if (!std::isfinite(property)) return kNoValue;
  double sent = 0;
  switch (chunk.type) {
    case ChunkType::boolean:
      // Any non-zero property is sent as 1.
      return property != 0 ? 1.0 : 0.0;
    case ChunkType::byte:
    case ChunkType::word:
    case ChunkType::integer:
      // The property is truncated first and the scaled result again: 3.9 with factor 10 and offset
      // 0.5 gives 3×10+0.5 = 30.5, then 30.
      sent = as_int(chunk.offset + as_int(property) * chunk.factor);
      break;
    case ChunkType::fixed:
      // Binary fixed is 16.16 fixed point: 0.3 becomes 19660.8 × 1/65536 after scaling, truncates
      // to 19660, and comes back as about 0.29999.
      if (binary_mode) return as_int((chunk.offset + as_float(property) * chunk.factor) * 65536.0) / 65536.0;
      // In ASCII, fixed is sent like a float.
      [[fallthrough]];
    case ChunkType::single_float:
      sent = as_float(chunk.offset + as_float(property) * chunk.factor);
      break;
    case ChunkType::double_float:
      sent = chunk.offset + property * chunk.factor;
      break;
    case ChunkType::string:
      return kNoValue;
  }
  // Binary values and NaN skip the printf rounding.
  if (binary_mode || !std::isfinite(sent)) return sent;
  return as_printed(chunk.field, sent);
}

bool GenericProtocol::has_time() const {
  return std::any_of(chunks.begin(), chunks.end(),
                     [](const ProtocolChunk& chunk) { return chunk.target == ChunkTarget::time; });
}

std::size_t GenericProtocol::variable_count() const {
  return static_cast<std::size_t>(std::count_if(chunks.begin(), chunks.end(), [](const ProtocolChunk& chunk) {
    return chunk.target == ChunkTarget::variable;
  }));
}

std::string_view chunk_type_name(ChunkType type) {
  for (const auto& named : kChunkTypes)
    if (named.type == type) return named.name;
  // Returned only for a value outside the table.
  return "?";
}

GenericProtocol parse_generic_protocol(std::string_view xml, const std::string& file) {
  return ProtocolReader(file).read(xml);
}

GenericProtocol read_generic_protocol(const std::filesystem::path& path) {
  check_input_file(path.string());
  std::ifstream in(path, std::ios::binary);
  // The stream's failure is explained with errno's text.
  if (!in) throw HostError(path.string() + ": cannot be read: " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  // Messages name the file as the path was given.
  return parse_generic_protocol(text.view(), path.string());
}

}  // namespace panel_host::feeds
