// Protocol files and records that the host refuses, and why; separators as
// FlightGear names them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/host_error.h"
#include "feeds/generic_protocol.h"
#include "feeds/record_decoder.h"

namespace panel_host::feeds {
namespace {

// The <output> body starts on line 3.
std::string protocol_xml(const std::string& output_body) {
  return "<?xml version=\"1.0\"?>\n<PropertyList><generic><output>\n" + output_body +
         "</output></generic>\n</PropertyList>\n";
}

// An ASCII protocol with comma-separated fields: an int that feeds variable 74 and a float that
// feeds 76.
const std::string kTwoChunks =
    "<var_separator>,</var_separator>\n"
    "<chunk><name>a</name><type>int</type><format>%d</format><variable>74</variable></chunk>\n"
    "<chunk><name>b</name><type>float</type><format>%.2f</format><variable>76</variable></chunk>\n";
// Both fields are floats. Field b is multiplied by its variable-factor of 624, so a value that
// parses can still go out of range once it is scaled.
const std::string kTwoFloats =
    "<var_separator>,</var_separator>\n"
    "<chunk><name>a</name><type>float</type><format>%.2f</format><variable>74</variable></chunk>\n"
    "<chunk><name>b</name><type>float</type><format>%.4f</format><variable>351</variable>"
    "<variable-factor>624</variable-factor></chunk>\n";
// A binary record is a 4-byte int followed by an 8-byte double, 12 bytes in all with no footer.
const std::string kBinaryTwoChunks =
    "<binary_mode>true</binary_mode>\n"
    "<chunk><name>a</name><type>int</type><variable>74</variable></chunk>\n"
    "<chunk><name>b</name><type>double</type><variable>76</variable></chunk>\n";

// A case is refused either by the protocol parser or, when record is not empty, by the decoder.
struct BadInput {
  const char* name;
  std::string xml;
  std::string record;  // empty: the protocol file itself is refused
  // For a protocol case this is a prefix of the parser's error; for a record case it is text found
  // within the decoder's reason.
  const char* message;
};

// Lets gtest print a failing case by its name.
void PrintTo(const BadInput& input, std::ostream* out) {
  *out << input.name;
}

const BadInput kBadInputs[] = {
    {"not_xml", "<PropertyList>\n<generic><output>\n<chunk>\n</generic>", "",
     "test.xml:3: not XML: XML_ERROR_MISMATCHED_ELEMENT"},
    {"empty_file", "", "", "test.xml:1: not XML: XML_ERROR_EMPTY_DOCUMENT"},
    {"not_a_property_list", "<?xml version=\"1.0\"?>\n<protocol/>\n", "",
     "test.xml:2: the root element is not <PropertyList>"},
    {"no_output_section", "<PropertyList>\n<generic><input/></generic>\n</PropertyList>", "",
     "test.xml:2: no <generic><output> section"},
    {"no_chunks", protocol_xml("<var_separator>,</var_separator>\n"), "",
     "test.xml:2: <output> has no <chunk>"},
    {"unknown_type",
     protocol_xml("<chunk><name>a</name>\n<type>quad</type><variable>74</variable></chunk>\n"), "",
     "test.xml:4: chunk 'a': unknown type 'quad'"},
    {"variable_not_a_number", protocol_xml("<chunk><name>a</name>\n<variable>altitude</variable></chunk>\n"),
     "",
     "test.xml:4: chunk 'a': <variable> 'altitude' is neither a host variable id (a number from 1) nor "
     "'time'"},
    {"variable_zero", protocol_xml("<chunk><name>a</name><variable>0</variable></chunk>\n"), "",
     "test.xml:3: chunk 'a': <variable> '0' is neither"},
    {"variable_negative", protocol_xml("<chunk><name>a</name><variable>-74</variable></chunk>\n"), "",
     "test.xml:3: chunk 'a': <variable> '-74' is neither"},
    {"variable_too_big", protocol_xml("<chunk><name>a</name><variable>4294967296</variable></chunk>\n"), "",
     "test.xml:3: chunk 'a': <variable> '4294967296' is neither"},
    {"two_chunks_feed_one_variable",
     protocol_xml("<var_separator>,</var_separator>\n<chunk><name>a</name><variable>74</variable></chunk>\n"
                  "<chunk><name>b</name><variable>74</variable></chunk>\n"),
     "", "test.xml:5: chunk 'b' feeds variable 74, which chunk 'a' (line 4) already feeds"},
    {"two_time_chunks",
     protocol_xml("<var_separator>,</var_separator>\n<chunk><name>a</name><variable>time</variable></chunk>\n"
                  "<chunk><name>b</name><variable>time</variable></chunk>\n"),
     "", "test.xml:5: chunk 'b' feeds the time, which chunk 'a' (line 4) already feeds"},
    {"chunk_with_two_variables",
     protocol_xml("<chunk><name>a</name><variable>74</variable>\n<variable>75</variable></chunk>\n"), "",
     "test.xml:4: chunk 'a' has a second <variable>"},
    {"variable_factor_not_a_number",
     protocol_xml(
         "<chunk><name>a</name><variable>74</variable>\n<variable-factor>x2</variable-factor></chunk>\n"),
     "", "test.xml:4: <variable-factor> 'x2' is not a number"},
    {"variable_offset_without_variable",
     protocol_xml("<chunk><name>a</name>\n<variable-offset>3</variable-offset></chunk>\n"), "",
     "test.xml:4: chunk 'a' has <variable-offset> but no <variable>"},
    {"factor_not_a_number", protocol_xml("<chunk><name>a</name>\n<factor>ten</factor></chunk>\n"), "",
     "test.xml:4: <factor> 'ten' is not a number"},
    {"string_feeds_variable",
     protocol_xml("<chunk><name>a</name><type>string</type>\n<variable>74</variable></chunk>\n"), "",
     "test.xml:4: chunk 'a' is a string; only a number can feed <variable>"},
    {"format_writes_text",
     protocol_xml("<chunk><name>a</name><format>%s</format><variable>74</variable></chunk>\n"), "",
     "test.xml:3: chunk 'a': format '%s' does not write a number"},
    {"format_writes_nothing",
     protocol_xml("<chunk><name>a</name><format>100%%</format><variable>74</variable></chunk>\n"), "",
     "test.xml:3: chunk 'a': format '100%%' writes no value"},
    {"format_writes_two_values",
     protocol_xml("<chunk><name>a</name><format>%d/%d</format><variable>74</variable></chunk>\n"), "",
     "test.xml:3: chunk 'a': format '%d/%d' has more than one conversion"},
    {"no_var_separator", protocol_xml("<chunk><name>a</name></chunk>\n<chunk><name>b</name></chunk>\n"), "",
     "test.xml:2: <output> has several chunks but no <var_separator>"},
    {"binary_mode_not_boolean", protocol_xml("<binary_mode>yes</binary_mode>\n<chunk/>\n"), "",
     "test.xml:3: <binary_mode> 'yes' is not true or false"},
    {"unknown_footer",
     protocol_xml("<binary_mode>true</binary_mode>\n<binary_footer>crc</binary_footer>\n<chunk/>\n"), "",
     "test.xml:4: <binary_footer> 'crc' is none, length or magic,NUMBER"},
    {"magic_not_a_number",
     protocol_xml("<binary_mode>true</binary_mode>\n<binary_footer>magic,0xZZ</binary_footer>\n<chunk/>\n"),
     "", "test.xml:4: <binary_footer> 'magic,0xZZ' is none"},
    {"unknown_byte_order",
     protocol_xml("<binary_mode>true</binary_mode>\n<byte_order>little</byte_order>\n<chunk/>\n"), "",
     "test.xml:4: <byte_order> 'little' is neither network nor host"},

    {"ascii_too_few_fields", protocol_xml(kTwoChunks), "2950", "1 fields where the protocol has 2"},
    {"ascii_too_many_fields", protocol_xml(kTwoChunks), "2950,29.92,1", "3 fields where the protocol has 2"},
    {"ascii_empty_record", protocol_xml(kTwoChunks), " ", "1 fields where the protocol has 2"},
    {"ascii_not_a_number", protocol_xml(kTwoChunks), "2950,29.9x", "field 2 (b) '29.9x' is not a number"},
    {"ascii_empty_field", protocol_xml(kTwoChunks), ",29.92", "field 1 (a) '' is not a number"},
    {"ascii_decimal_in_int_field", protocol_xml(kTwoChunks), "2950.5,29.92",
     "field 1 (a) '2950.5' is not a number"},
    {"ascii_control_bytes_shown_safely", protocol_xml(kTwoChunks), std::string("2950,\x01\xff", 7),
     "field 2 (b) '\?\?' is not a number"},
    {"ascii_field_without_its_text",
     protocol_xml("<chunk><name>a</name><format>alt=%d ft</format><variable>74</variable></chunk>\n"),
     "alt=2950", "field 1 (a) 'alt=2950' does not match its format 'alt=%d ft'"},
    {"ascii_time_not_finite",
     protocol_xml("<var_separator>,</var_separator>\n<chunk><type>double</type><format>%f</"
                  "format><variable>time</variable></chunk>\n"
                  "<chunk><variable>74</variable></chunk>\n"),
     "nan,2950", "'nan' is not a finite number"},
    // printf writes these for a property that is not a number; they are no value.
    {"ascii_nan", protocol_xml(kTwoFloats), "2950,nan", "field 2 (b) 'nan' is not a finite number"},
    {"ascii_minus_nan", protocol_xml(kTwoFloats), "-nan,29.92", "field 1 (a) '-nan' is not a finite number"},
    {"ascii_inf", protocol_xml(kTwoFloats), "2950,inf", "field 2 (b) 'inf' is not a finite number"},
    {"ascii_minus_infinity", protocol_xml(kTwoFloats), "-INFINITY,29.92",
     "field 1 (a) '-INFINITY' is not a finite number"},
    {"ascii_overflow", protocol_xml(kTwoFloats), "1e999,29.92", "field 1 (a) '1e999' is not a number"},
    {"ascii_out_of_range_once_scaled", protocol_xml(kTwoFloats), "2950,1e307",
     "field 2 (b) 1e+307 × 624 + 0 is out of range"},
    {"binary_nan",
     protocol_xml("<binary_mode>true</binary_mode>\n<chunk><name>g</name><type>float</type>"
                  "<variable>351</variable></chunk>\n"),
     std::string("\x7f\xc0\0\0", 4), "field 1 (g) nan is not a finite number"},
    {"binary_infinity",
     protocol_xml("<binary_mode>true</binary_mode>\n<chunk><name>g</name><type>double</type>"
                  "<variable>351</variable></chunk>\n"),
     std::string("\xff\xf0\0\0\0\0\0\0", 8), "field 1 (g) -inf is not a finite number"},
    {"binary_short_record", protocol_xml(kBinaryTwoChunks), std::string(11, '\0'),
     "11 bytes where the protocol's records have 12"},
    {"binary_long_record", protocol_xml(kBinaryTwoChunks), std::string(13, '\0'),
     "13 bytes where the protocol's records have 12"},
    {"binary_wrong_magic",
     protocol_xml("<binary_mode>true</binary_mode><binary_footer>magic,0x12345678</binary_footer>\n"
                  "<chunk><type>int</type><variable>74</variable></chunk>\n"),
     std::string("\0\0\0\1\x12\x34\x56\x00", 8), "footer 0x12345600 where the protocol expects 0x12345678"},
    {"binary_wrong_length_footer",
     protocol_xml("<binary_mode>true</binary_mode><binary_footer>length</binary_footer>\n"
                  "<chunk><type>int</type><variable>74</variable></chunk>\n"),
     std::string("\0\0\0\1\0\0\0\x08", 8), "footer 0x00000008 where the protocol expects 0x00000004"},
    {"binary_string_past_the_end",
     protocol_xml("<binary_mode>true</binary_mode>\n<chunk><type>string</type></chunk>\n"
                  "<chunk><type>int</type><variable>74</variable></chunk>\n"),
     std::string("\0\0\0\x09hello\0\0\0\1", 13), "13 bytes end inside the record"},
    {"binary_negative_string_length",
     protocol_xml("<binary_mode>true</binary_mode>\n<chunk><type>string</type></chunk>\n"
                  "<chunk><type>int</type><variable>74</variable></chunk>\n"),
     std::string("\xff\xff\xff\xff\0\0\0\1", 8), "8 bytes end inside the record"},
};

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

// A protocol case must throw HostError. A record case must parse and then fail to decode, with the
// expected text in its reason.
TEST_P(BadInputTest, IsRefusedWithWhatIsWrong) {
  const BadInput& input = GetParam();
  // An empty record marks a protocol case, so the case for an empty ASCII record uses a single
  // space instead.
  if (input.record.empty()) {
    try {
      parse_generic_protocol(input.xml, "test.xml");
      // This is reached only if parsing returns instead of throwing.
      FAIL() << "accepted";
    } catch (const HostError& error) {
      // Only a prefix as long as the expected text is compared, so an expected message may stop
      // early, as the several cases ending in "is neither" do.
      EXPECT_EQ(std::string(error.what()).substr(0, std::string(input.message).size()), input.message)
          << error.what();
    }
    return;
  }
  // The protocol of a record case must parse; if it throws, the test errors out instead of
  // passing.
  const RecordDecoder decoder(parse_generic_protocol(input.xml, "test.xml"));
  DecodedRecord record;
  const std::optional<std::string> reason = decoder.decode(input.record, record);
  // decode gives std::nullopt when it accepts a record, so a refusal must come with a reason.
  ASSERT_TRUE(reason.has_value()) << "decoded";
  // The reason is searched rather than compared whole, so any text around the expected message is
  // allowed.
  EXPECT_NE(reason->find(input.message), std::string::npos) << *reason;
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Feeds, BadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// The error must name the path that could not be read, followed by "no such file".
TEST(ProtocolFile, MissingFileIsNamed) {
  try {
    read_generic_protocol(OUTPUT_DIR "/no-such-protocol.xml");
    FAIL() << "read";
  } catch (const HostError& error) {
    EXPECT_EQ(std::string(error.what()), OUTPUT_DIR "/no-such-protocol.xml: no such file");
  }
}

// written is the separator as it appears in the protocol file, and meant is the text the decoder
// must split on.
struct Separator {
  const char* written;
  const char* meant;
};
void PrintTo(const Separator& separator, std::ostream* out) {
  *out << separator.written;
}

const Separator kSeparators[] = {
    {"newline", "\n"},     {"tab", "\t"},  {"space", " "},     {"formfeed", "\f"}, {"carriagereturn", "\r"},
    {"verticaltab", "\v"}, {"comma", ","}, {"semicolon", ";"}, {"|", "|"},         {"\\t", "\t"},
    {" :: ", " :: "},      {"\\\\", "\\"},
};

class SeparatorTest : public ::testing::TestWithParam<Separator> {};

// A record written with the separator FlightGear makes of the name decodes.
TEST_P(SeparatorTest, SplitsTheRecordWhereFlightGearJoinedIt) {
  const Separator& separator = GetParam();
  // The same name is given to both separators, and both must come out as the same text.
  const RecordDecoder decoder(parse_generic_protocol(
      protocol_xml(std::string("<var_separator>") + separator.written + "</var_separator>\n" +
                   "<line_separator>" + separator.written + "</line_separator>\n" +
                   "<chunk><variable>3</variable></chunk><chunk><variable>4</variable></chunk>\n"),
      "test.xml"));
  EXPECT_EQ(decoder.protocol().var_separator, separator.meant);
  EXPECT_EQ(decoder.protocol().line_separator, separator.meant);
  DecodedRecord record;
  // Joins 10 and 59 with the resolved separator, for example "10 :: 59", which must split back
  // into exactly two values.
  const std::string text = std::string("10") + separator.meant + "59";
  ASSERT_EQ(decoder.decode(text, record), std::nullopt);
  ASSERT_EQ(record.values.size(), 2u);
  EXPECT_EQ(record.values[0].value, 10);
  EXPECT_EQ(record.values[1].value, 59);
}

// There is no name generator here, so the cases are numbered; names such as "|" and " :: " could
// not serve as test names.
INSTANTIATE_TEST_SUITE_P(Feeds, SeparatorTest, ::testing::ValuesIn(kSeparators));

}  // namespace
}  // namespace panel_host::feeds

namespace panel_host::feeds {
namespace {

// The one c172p mapping we ship feeds the whole variable catalogue and the
// time, converts vertical speed by the double nearest 1/60 (as every path
// then does), and binds the key events of the demo panel's knobs.
TEST(ShippedMapping, FeedsEveryCatalogueVariableAndBindsTheKnobs) {
  const GenericProtocol shipped = read_generic_protocol(FLIGHTGEAR_DIR "/panel-vars.xml");
  std::vector<std::uint32_t> fed;
  // Only chunks that feed a variable are collected; the time chunk is checked separately through
  // has_time.
  for (const ProtocolChunk& chunk : shipped.chunks)
    if (chunk.target == ChunkTarget::variable) fed.push_back(chunk.variable);
  // Sorting makes the check independent of the order of the chunks in the file.
  std::sort(fed.begin(), fed.end());
  EXPECT_EQ(fed, (std::vector<std::uint32_t>{3, 4, 5, 39, 61, 69, 70, 74, 75, 76, 83, 84, 351, 390, 415, 416,
                                             556, 607, 791}));
  EXPECT_TRUE(shipped.has_time());
  const auto vertical_speed = std::find_if(shipped.chunks.begin(), shipped.chunks.end(),
                                           [](const ProtocolChunk& chunk) { return chunk.variable == 556; });
  ASSERT_NE(vertical_speed, shipped.chunks.end());
  // Exact equality: the factor must be the double that 1.0 / 60.0 computes, so a rounded decimal
  // such as 0.016667 would fail.
  EXPECT_EQ(vertical_speed->variable_factor, 1.0 / 60.0);

  // Corvel1's altimeter, magnetic compass and clock knobs, and the metric altimeter's.
  std::vector<std::pair<std::uint32_t, std::string>> bound;
  // Each binding is paired with its gauge. Here 65883 and 65884 are each bound twice, once with an
  // empty gauge and once for ID_Norva_AltimMtr.
  for (const KeyBinding& binding : shipped.key_bindings) bound.emplace_back(binding.key_event, binding.gauge);
  std::sort(bound.begin(), bound.end());
  EXPECT_EQ(bound, (std::vector<std::pair<std::uint32_t, std::string>>{{65657, ""},
                                                                       {65658, ""},
                                                                       {65877, ""},
                                                                       {65878, ""},
                                                                       {65883, ""},
                                                                       {65883, "ID_Norva_AltimMtr"},
                                                                       {65884, ""},
                                                                       {65884, "ID_Norva_AltimMtr"}}));
  EXPECT_EQ(shipped.lost_failures, std::vector<std::int32_t>{20});
}

}  // namespace
}  // namespace panel_host::feeds
