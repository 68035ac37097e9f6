// The same records sent as ASCII and as binary (packed as FlightGear packs
// them) decode to the same host values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "feeds/capture_split.h"
#include "feeds/generic_protocol.h"
#include "feeds/record_decoder.h"
#include "flightgear_packing.h"

namespace panel_host::feeds {
namespace {

using testing::ascii_field;
using testing::ascii_fields;
using testing::binary_record;
using testing::file_bytes;

// One binary variant of the test protocol: `elements` is spliced in right after the binary_mode
// element, such as a footer or a byte order.
struct BinaryLayout {
  const char* name;
  const char* elements;  // added to <output>
};
// Lets gtest print the parameter by its name instead of its bytes.
void PrintTo(const BinaryLayout& layout, std::ostream* out) {
  *out << layout.name;
}

// Three binary layouts, each checked against the same ASCII records: the default order with no
// footer, a length footer, and host order with a magic footer.
const BinaryLayout kLayouts[] = {
    {"NetworkOrder", ""},
    {"LengthFooter", "<binary_footer>length</binary_footer>"},
    {"HostOrderMagicFooter", "<byte_order>host</byte_order><binary_footer>magic,0x46474850</binary_footer>"},
};

// Turns the ASCII protocol into a binary one by replacing only its binary_mode element, so both
// decoders share every chunk, format, factor and offset.
std::string in_binary_mode(std::string xml, const BinaryLayout& layout) {
  const std::string ascii = "<binary_mode>false</binary_mode>";
  const auto at = xml.find(ascii);
  // Throwing here keeps a missing element from leaving both decoders in ASCII mode, which would
  // make the comparison prove nothing.
  if (at == std::string::npos) throw std::invalid_argument("no binary_mode element");
  xml.replace(at, ascii.size(), std::string("<binary_mode>true</binary_mode>") + layout.elements);
  return xml;
}

// Every type FlightGear sends, formats with text around the number, a
// string that no variable reads, and the host's factors and offsets.
const std::string kEveryTypeXml = R"(<?xml version="1.0"?>
<PropertyList><generic><output>
 <binary_mode>false</binary_mode>
 <var_separator>tab</var_separator>
 <line_separator>newline</line_separator>
 <chunk><name>t</name><type>double</type><format>%.3f</format><variable>time</variable></chunk>
 <chunk><name>flag</name><type>bool</type><format>%d</format><variable>10</variable></chunk>
 <chunk><name>small</name><type>byte</type><format>%d</format><variable>11</variable></chunk>
 <chunk><name>medium</name><type>word</type><format>%d</format><variable>12</variable></chunk>
 <chunk><name>count</name><type>int</type><format>n=%x</format><variable>13</variable></chunk>
 <chunk><name>ratio</name><type>fixed</type><format>%.5f</format><variable>14</variable></chunk>
 <chunk><name>angle</name><type>float</type><format>%+.2f deg</format><variable>15</variable>
  <variable-factor>-2</variable-factor></chunk>
 <chunk><name>label</name><type>string</type><format>%s</format></chunk>
 <chunk><name>temp</name><type>double</type><format>%e</format><variable>16</variable>
  <variable-factor>1.8</variable-factor><variable-offset>491.67</variable-offset></chunk>
 <chunk><name>unused</name><type>float</type><format>%f</format></chunk>
</output></generic></PropertyList>
)";

// One record's sent values, one for each chunk except the unused float; whole numbers are held as
// doubles.
struct Sent {
  double time, flag, small, medium, count, ratio, angle;
  const char* label;
  double temp;
};
// Values near the types' edges: bytes of -128 and 127, a word of -32000, an int of 65536 that the
// n=%x format wraps in text, an empty label, and labels with a comma and spaces.
const Sent kSent[] = {
    {0.0, 1, -5, 1200, 255, 1.5, 12.25, "a,b", -40.0},
    {0.05, 0, 127, -32000, 65536, -2.25, -0.5, "", 100.0},
    {0.1, 1, -128, 0, 0, 0.0, 359.75, "x y z", 1e-3},
};

std::string ascii_record(const GenericProtocol& protocol, const Sent& sent) {
  // Listed in chunk order. The label's slot holds 0 because ascii_field is also given sent.label,
  // and the last chunk, which no variable reads, is sent as 7.
  const double numbers[] = {sent.time,  sent.flag,  sent.small, sent.medium, sent.count,
                            sent.ratio, sent.angle, 0,          sent.temp,   7.0};
  std::string record;
  for (std::size_t i = 0; i < protocol.chunks.size(); ++i) {
    // Fields are joined with the protocol's separator, a tab here, and no line separator is added.
    if (i > 0) record += protocol.var_separator;
    record += ascii_field(protocol.chunks[i], numbers[i], sent.label);
  }
  return record;
}

class BothEncodingsTest : public ::testing::TestWithParam<BinaryLayout> {};

TEST_P(BothEncodingsTest, EveryTypeDecodesAlikeAndAsTheHostScalesIt) {
  // Two decoders over one chunk list: the ASCII protocol as written, and the binary one in the
  // parameter's layout.
  const RecordDecoder ascii(parse_generic_protocol(kEveryTypeXml, "every-type.xml"));
  const RecordDecoder binary(
      parse_generic_protocol(in_binary_mode(kEveryTypeXml, GetParam()), "every-type.xml"));

  std::string ascii_capture;
  std::string binary_capture;
  for (const Sent& sent : kSent) {
    const std::string record = ascii_record(ascii.protocol(), sent);
    ascii_capture += record + "\n";
    // The binary record is packed from the fields that the ASCII protocol reads back out of the
    // record, so both captures carry the same values.
    binary_capture +=
        binary_record(binary.protocol(), ascii.protocol(), ascii_fields(ascii.protocol(), record));
  }
  // Each capture must split back into exactly one record per sent row.
  const std::vector<CaptureRecord> ascii_records = split_capture(ascii, ascii_capture);
  const std::vector<CaptureRecord> binary_records = split_capture(binary, binary_capture);
  ASSERT_EQ(ascii_records.size(), std::size(kSent));
  ASSERT_EQ(binary_records.size(), std::size(kSent));

  for (std::size_t i = 0; i < std::size(kSent); ++i) {
    SCOPED_TRACE(ascii_records[i].bytes);
    DecodedRecord from_ascii;
    DecodedRecord from_binary;
    // A nullopt result means the record matched the protocol.
    ASSERT_EQ(ascii.decode(ascii_records[i].bytes, from_ascii), std::nullopt);
    ASSERT_EQ(binary.decode(binary_records[i].bytes, from_binary), std::nullopt);

    const Sent& sent = kSent[i];
    // Only chunks that feed a numbered variable appear, in chunk order: time goes to `time`, and
    // label and unused feed none. For kSent[0], angle 12.25 becomes -24.5, and temp -40 becomes
    // -40 × 1.8 + 491.67 = 419.67.
    const std::vector<std::pair<std::uint32_t, double>> expected = {
        {10, sent.flag},
        {11, sent.small},
        {12, sent.medium},
        {13, sent.count},
        {14, sent.ratio},
        {15, -2 * sent.angle},
        {16, sent.temp * 1.8 + 491.67},
    };
    for (const DecodedRecord* decoded : {&from_ascii, &from_binary}) {
      ASSERT_TRUE(decoded->time.has_value());
      // Exact equality holds because a time's %.3f text, such as 0.050, parses back to the same
      // double as the literal.
      EXPECT_EQ(*decoded->time, sent.time);
      ASSERT_EQ(decoded->values.size(), expected.size());
      for (std::size_t v = 0; v < expected.size(); ++v) {
        EXPECT_EQ(decoded->values[v].id, expected[v].first);
        // The comparison is exact, so each sent value must come through its format unrounded, as
        // every one here does; for example, 1e-3 under %e is 1.000000e-03.
        EXPECT_EQ(decoded->values[v].value, expected[v].second) << "variable " << expected[v].first;
      }
    }
  }
}

// The real capture, turned into binary records as FlightGear would have sent
// them: ints and doubles decode to exactly the ASCII values, floats to the
// ASCII value rounded to a float.
TEST_P(BothEncodingsTest, RealCaptureDecodesAlike) {
  // Reads the protocol and a recorded capture from FLIGHTGEAR_DIR.
  const std::string xml = file_bytes(FLIGHTGEAR_DIR "/panel-vars.xml");
  const RecordDecoder ascii(parse_generic_protocol(xml, "panel-vars.xml"));
  const RecordDecoder binary(parse_generic_protocol(in_binary_mode(xml, GetParam()), "panel-vars.xml"));
  const std::string capture = file_bytes(FLIGHTGEAR_DIR "/flight1.raw");

  const std::vector<CaptureRecord> ascii_records = split_capture(ascii, capture);
  std::string binary_capture;
  for (const CaptureRecord& record : ascii_records)
    binary_capture +=
        binary_record(binary.protocol(), ascii.protocol(), ascii_fields(ascii.protocol(), record.bytes));
  const std::vector<CaptureRecord> binary_records = split_capture(binary, binary_capture);
  // Pins the capture's record count, so a split that loses or merges lines fails here first.
  ASSERT_EQ(ascii_records.size(), 6565u);
  ASSERT_EQ(binary_records.size(), ascii_records.size());

  // The types of the variable chunks, in order, which choose the comparison for each decoded value
  // below.
  std::vector<ChunkType> types;
  for (const ProtocolChunk& chunk : ascii.protocol().chunks)
    if (chunk.target == ChunkTarget::variable) types.push_back(chunk.type);

  // Reused across records, so the size check below also shows that a successful decode replaces
  // the previous values instead of appending to them.
  DecodedRecord from_ascii;
  DecodedRecord from_binary;
  for (std::size_t i = 0; i < ascii_records.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(ascii_records[i].line));
    ASSERT_EQ(ascii.decode(ascii_records[i].bytes, from_ascii), std::nullopt);
    ASSERT_EQ(binary.decode(binary_records[i].bytes, from_binary), std::nullopt);
    ASSERT_EQ(from_binary.time, from_ascii.time);
    ASSERT_EQ(from_binary.values.size(), types.size());
    for (std::size_t v = 0; v < types.size(); ++v) {
      const double a = from_ascii.values[v].value;
      const double b = from_binary.values[v].value;
      ASSERT_EQ(from_binary.values[v].id, from_ascii.values[v].id);
      // A float keeps 24 significant bits, a relative error of at most about 6e-8, so a tolerance
      // of |a| × 1e-7 covers the rounding; a value of 0 must match exactly.
      if (types[v] == ChunkType::single_float)
        ASSERT_NEAR(b, a, std::abs(a) * 1e-7) << "variable " << from_ascii.values[v].id;
      else
        ASSERT_EQ(b, a) << "variable " << from_ascii.values[v].id;
    }
  }
}

// Runs each parameterised test once per layout and names each instance after its layout.
INSTANTIATE_TEST_SUITE_P(Feeds, BothEncodingsTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// A binary capture's last record cut short is one record, named with its
// offset, not a crash or a silently lost tail.
TEST(BinaryCapture, ShortTailIsOneBadRecord) {
  // Uses the length-footer layout.
  const RecordDecoder binary(
      parse_generic_protocol(in_binary_mode(kEveryTypeXml, kLayouts[1]), "every-type.xml"));
  const RecordDecoder ascii(parse_generic_protocol(kEveryTypeXml, "every-type.xml"));
  const std::string first =
      binary_record(binary.protocol(), ascii.protocol(),
                    ascii_fields(ascii.protocol(), ascii_record(ascii.protocol(), kSent[0])));
  // One full record followed by its first 10 bytes, which is a record cut short.
  const std::string capture = first + first.substr(0, 10);
  const std::vector<CaptureRecord> records = split_capture(binary, capture);
  ASSERT_EQ(records.size(), 2u);
  // The short tail starts where the first record ends, and keeps all 10 of its bytes.
  EXPECT_EQ(records[1].offset, first.size());
  EXPECT_EQ(records[1].bytes.size(), 10u);
  EXPECT_EQ(record_place(binary.protocol(), "cap.bin", records[1]),
            "cap.bin: record 2 at byte " + std::to_string(first.size()));
  DecodedRecord decoded;
  EXPECT_EQ(binary.decode(records[0].bytes, decoded), std::nullopt);
  // The full record still decodes; only the short one is rejected.
  EXPECT_NE(binary.decode(records[1].bytes, decoded), std::nullopt);
}

}  // namespace
}  // namespace panel_host::feeds
