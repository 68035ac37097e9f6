// `import` of the real FlightGear capture and of captures with bad records.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/host_error.h"
#include "feeds/capture_split.h"
#include "feeds/import_command.h"
#include "feeds/record_decoder.h"
#include "flightgear_packing.h"

namespace panel_host::feeds {
namespace {

// A script's `set` lines with the session clock they happen at.
struct ScriptSet {
  // Seconds since the script's start, the sum of every wait before this set.
  double clock;
  std::uint32_t id;
  double value;
};

// Maps "nan", "inf" and "-inf" directly. Any other text must be consumed whole by from_chars, so
// "" or "1.5x" throws std::runtime_error.
double parse_double(const std::string& text) {
  if (text == "nan") return std::nan("");
  if (text == "inf") return INFINITY;
  if (text == "-inf") return -INFINITY;
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size())
    throw std::runtime_error("not a number: " + text);
  return value;
}

// Reads the script line by line, adding each wait to a running clock and recording each set at the
// current clock. Blank lines and # comments pass; any other command throws. For example, "set 74
// 3000", "wait 0.2", "set 74 3030" gives sets at 0 and 0.2 and a duration of 0.2.
std::vector<ScriptSet> script_sets(const std::string& script, double* duration = nullptr) {
  std::vector<ScriptSet> sets;
  std::istringstream lines(script);
  std::string line;
  double clock = 0;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "wait") {
      std::string seconds;
      words >> seconds;
      clock += parse_double(seconds);
    } else if (command == "set") {
      std::uint32_t id = 0;
      std::string value;
      // If the id is missing or not a number, value stays empty, so parse_double throws.
      words >> id >> value;
      sets.push_back({clock, id, parse_double(value)});
    } else if (!command.empty() && command[0] != '#') {
      throw std::runtime_error("unexpected line: " + line);
    }
  }
  if (duration) *duration = clock;
  return sets;
}

struct Imported {
  std::string script;
  std::string messages;
};

// A nonzero return is only a failed expectation, and both streams are still returned; exceptions
// from import_capture propagate.
Imported run_import(const ImportOptions& options) {
  std::ostringstream script;
  std::ostringstream messages;
  EXPECT_EQ(import_capture(options, script, messages), 0);
  return {script.str(), messages.str()};
}

// Writes in binary mode, so \r\n and packed bytes land unchanged. It overwrites any file of the
// same name and returns the full path.
std::string write_file(const std::string& name, const std::string& contents) {
  const std::string path = testing::test_directory() + "/" + name;
  std::ofstream(path, std::ios::binary) << contents;
  return path;
}

// No rate and no output file: the script goes to the stream, and the record times must come from
// the protocol, since the NoTimeNoRate case shows that an import without either fails.
const ImportOptions kFlight1{FLIGHTGEAR_DIR "/panel-vars.xml", FLIGHTGEAR_DIR "/flight1.raw", "",
                             std::nullopt};

// Imports flight1 once for the whole suite and shares the script and its parsed sets with every
// test, which only read them. TearDownTestSuite frees both.
class Flight1Import : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    imported_ = new Imported(run_import(kFlight1));
    sets_ = new std::vector<ScriptSet>(script_sets(imported_->script));
  }
  static void TearDownTestSuite() {
    delete sets_;
    delete imported_;
  }

  // Every value set for the id, in script order.
  static std::vector<double> values_of(std::uint32_t id) {
    std::vector<double> values;
    for (const ScriptSet& set : *sets_)
      if (set.id == id) values.push_back(set.value);
    return values;
  }

  // The variable's value once the script's clock reaches `clock`.
  static double value_at(std::uint32_t id, double clock) {
    // NaN when no set of the id happens at or before clock. Later sets overwrite earlier ones, so
    // with sets at 0 and 0.2, clock 0.1 gives the first.
    double value = std::nan("");
    for (const ScriptSet& set : *sets_)
      if (set.id == id && set.clock <= clock) value = set.value;
    return value;
  }

  static Imported* imported_;
  static std::vector<ScriptSet>* sets_;
};
Imported* Flight1Import::imported_ = nullptr;
std::vector<ScriptSet>* Flight1Import::sets_ = nullptr;

TEST_F(Flight1Import, ReadsEveryRecordAndSkipsNone) {
  EXPECT_EQ(imported_->messages, "panel-host: " FLIGHTGEAR_DIR
                                 "/flight1.raw: 6565 records read, 0 skipped; the script lasts 343.800 s\n");
}

// Replaying the script reaches, at each record's time, exactly the values
// that record carries: nothing is lost to rounding, waits do not drift.
TEST_F(Flight1Import, ScriptReplaysEveryRecordExactly) {
  // Decodes the capture on its own and replays the script alongside. Before checking a record, it
  // applies every set whose clock has reached that record's offset from the first record. Each
  // decoded value must then equal the replayed one exactly.
  const RecordDecoder decoder(read_generic_protocol(kFlight1.protocol));
  const std::string capture = testing::file_bytes(kFlight1.capture);
  double duration = 0;
  const std::vector<ScriptSet> sets = script_sets(imported_->script, &duration);
  std::map<std::uint32_t, double> state;
  std::size_t next_set = 0;
  std::optional<double> first_time;
  DecodedRecord record;
  for (const CaptureRecord& line : split_capture(decoder, capture)) {
    // decode returns nullopt on success. The time is then dereferenced, so the protocol must have
    // a time chunk.
    ASSERT_EQ(decoder.decode(line.bytes, record), std::nullopt);
    if (!first_time) first_time = record.time;
    const double clock = *record.time - *first_time;
    // The 1e-6 slack absorbs rounding in the summed printed waits. A set more than that ahead of
    // its record fails the check below.
    while (next_set < sets.size() && sets[next_set].clock <= clock + 1e-6) {
      ASSERT_GE(sets[next_set].clock, clock - 1e-6) << "a set comes before its record's time";
      state[sets[next_set].id] = sets[next_set].value;
      ++next_set;
    }
    for (const VariableValue& value : record.values)
      ASSERT_EQ(state[value.id], value.value) << "variable " << value.id << " at line " << line.line;
  }
  // Every set was reached, so the script holds none after the last record's time.
  EXPECT_EQ(next_set, sets.size());
  EXPECT_NEAR(duration, 343.8, 1e-6);
}

TEST_F(Flight1Import, TracksTheFlight) {
  const std::vector<double> altitude = values_of(74);
  ASSERT_FALSE(altitude.empty());
  const auto [lowest, highest] = std::minmax_element(altitude.begin(), altitude.end());
  // Indicated: cruise at 3,000 ft, the climb of 1,000 ft read about 270 ft
  // higher on 30.27 inHg, the descent read lower once back on 29.92.
  EXPECT_NEAR(*lowest, 2892, 20);
  EXPECT_NEAR(*highest, 4229, 20);
  EXPECT_NEAR(value_at(74, 190) - value_at(74, 115.7), 850, 50);  // most of the climb

  // The altimeter setting: 29.973, turned to 30.270, then set to 29.92 inHg.
  std::vector<double> setting = values_of(76);
  // Exact comparisons: the script must print these values so that they parse back to the same
  // doubles as the literals.
  EXPECT_EQ(setting.front(), 29.973);
  EXPECT_NE(std::find(setting.begin(), setting.end(), 30.27), setting.end());
  EXPECT_EQ(setting.back(), 29.92);
  EXPECT_EQ(value_at(76, 150), 30.27);

  // Standard-rate turns right then left (546 per 3°/s) with the heading
  // following, and the steep turn at about 1.75 g (624 per g) with the turn
  // needle pegged at 2.5 standard rates.
  EXPECT_NEAR(value_at(70, 30), 546, 30);
  EXPECT_NEAR(value_at(83, 52.8), 210, 2);
  EXPECT_NEAR(value_at(70, 80), -546, 30);
  EXPECT_NEAR(value_at(351, 250), 1.75 * 624, 0.03 * 1.75 * 624);
  EXPECT_NEAR(value_at(70, 250), 2.5 * 546, 2);

  // The clock rolls over from 10:59 to 11:00; temperatures arrive in °R.
  EXPECT_EQ(values_of(3), (std::vector<double>{10, 11}));
  const std::vector<double> oil = values_of(416);
  // 459.67 + 32 is 32 °F expressed in °R, so the oil never reads at or below freezing.
  EXPECT_GT(*std::min_element(oil.begin(), oil.end()), 459.67 + 32);
}

// An ASCII protocol with comma-separated fields and two float chunks: alt feeds 74, and g feeds
// 351 with a variable-factor of 624. It has no time chunk, so every import with it needs a rate.
const std::string kSmallProtocol = R"(<PropertyList><generic><output>
 <var_separator>,</var_separator>
 <line_separator>newline</line_separator>
 <chunk><name>alt</name><type>float</type><format>%.1f</format><variable>74</variable></chunk>
 <chunk><name>g</name><type>float</type><format>%.3f</format><variable>351</variable>
  <variable-factor>624</variable-factor></chunk>
</output></generic></PropertyList>
)";

// Without a time chunk, --rate gives each record its slot; a skipped record
// keeps its slot, so the records after it stay on time.
TEST(Import, RateGivesEachRecordItsSlotAndBadRecordsAreNamed) {
  const std::string protocol = write_file("small.xml", kSmallProtocol);
  const std::string capture =
      write_file("small.txt", "3000.0,1.000\n3000.0,1.000\n3010.5,x\n3020.0\n3030.0,1.500\n\n3030.0,1.500");
  const Imported imported = run_import({protocol, capture, "", 20.0});
  EXPECT_EQ(imported.script, "# imported by panel-host from " + capture + " with " + protocol +
                                 "\n"
                                 "set 74 3000\n"
                                 "set 351 624\n"
                                 "wait 0.2\n"
                                 "set 74 3030\n"
                                 "set 351 936\n"
                                 "wait 0.1\n");
  EXPECT_EQ(imported.messages,
            "panel-host: " + capture + ":3: skipped: field 2 (g) 'x' is not a number\n" +
                "panel-host: " + capture + ":4: skipped: 1 fields where the protocol has 2\n" +
                "panel-host: " + capture + ":6: skipped: 1 fields where the protocol has 2\n" +
                "panel-host: " + capture + ": 7 records read, 3 skipped; the script lasts 0.300 s\n");
}

// The comparison skips each script's first line, since that header names a different capture path.
TEST(Import, CrLfLineEndsReadAlike) {
  const std::string protocol = write_file("small.xml", kSmallProtocol);
  const Imported plain =
      run_import({protocol, write_file("lf.txt", "3000.0,1.000\n3010.0,1.250\n"), "", 20.0});
  const Imported crlf =
      run_import({protocol, write_file("crlf.txt", "3000.0,1.000\r\n3010.0,1.250\r\n"), "", 20.0});
  EXPECT_EQ(crlf.script.substr(crlf.script.find('\n')), plain.script.substr(plain.script.find('\n')));
  EXPECT_NE(crlf.messages.find("2 records read, 0 skipped"), std::string::npos) << crlf.messages;
}

// A binary capture, records back to back, imports to the same script as
// the ASCII one; its short tail is named by record and byte offset.
TEST(Import, BinaryCaptureImportsLikeItsAsciiTwin) {
  std::string binary_xml = kSmallProtocol;
  // The binary protocol is the same chunks with binary_mode switched on.
  binary_xml.replace(binary_xml.find("<var_separator>"), 0, "<binary_mode>true</binary_mode>");
  const std::string ascii_protocol = write_file("small.xml", kSmallProtocol);
  const std::string binary_protocol = write_file("small-binary.xml", binary_xml);
  const std::string records = "3000.0,1.000\n3000.0,1.500\n3012.5,1.500\n";
  const GenericProtocol ascii = read_generic_protocol(ascii_protocol);
  const GenericProtocol binary = read_generic_protocol(binary_protocol);
  std::string packed;
  std::istringstream lines(records);
  for (std::string line; std::getline(lines, line);)
    packed += testing::binary_record(binary, ascii, testing::ascii_fields(ascii, line));
  // Each record is two 4-byte floats, 8 bytes. Appending 5 bytes after three records leaves a
  // short fourth record starting at byte 24.
  packed += packed.substr(0, 5);

  // At 10 Hz the three records sit at 0, 0.1 and 0.2 s, which gives the 0.200 s length.
  const Imported from_ascii = run_import({ascii_protocol, write_file("twin.txt", records), "", 10.0});
  const std::string capture = write_file("twin.bin", packed);
  const Imported from_binary = run_import({binary_protocol, capture, "", 10.0});
  EXPECT_EQ(from_binary.script.substr(from_binary.script.find('\n')),
            from_ascii.script.substr(from_ascii.script.find('\n')));
  EXPECT_EQ(from_binary.messages,
            "panel-host: " + capture +
                ": record 4 at byte 24: skipped: 5 bytes where the protocol's records have 8\n" +
                "panel-host: " + capture + ": 4 records read, 1 skipped; the script lasts 0.200 s\n");
}

TEST(Import, WritesTheScriptFileOnlyWhenTheImportWorks) {
  const std::string protocol = write_file("small.xml", kSmallProtocol);
  const std::string capture = write_file("good.txt", "3000.0,1.000\n");
  const std::string output = testing::test_directory() + "/imported.script";
  std::filesystem::remove(output);
  std::ostringstream unused;
  std::ostringstream messages;

  // The lone field "garbage" lets no record decode, so import_capture throws before the output
  // file exists.
  EXPECT_THROW(import_capture({protocol, write_file("bad.txt", "garbage\n"), output, 20.0}, unused, messages),
               HostError);
  EXPECT_FALSE(std::filesystem::exists(output));

  EXPECT_EQ(import_capture({protocol, capture, output, 20.0}, unused, messages), 0);
  EXPECT_EQ(unused.str(), "");
  EXPECT_EQ(testing::file_bytes(output), "# imported by panel-host from " + capture + " with " + protocol +
                                             "\nset 74 3000\nset 351 624\n");
}

// name becomes the test's name, and message must match error.what() exactly once "@" is replaced.
struct ImportError {
  const char* name;
  ImportOptions options;  // paths under "@"
  std::string message;
};
// gtest prints the case by its name.
void PrintTo(const ImportError& error, std::ostream* out) {
  *out << error.name;
}

class ImportErrorTest : public ::testing::TestWithParam<ImportError> {};

TEST_P(ImportErrorTest, SaysWhatIsWrong) {
  write_file("small.xml", kSmallProtocol);
  write_file("good.txt", "3000.0,1.000\n");
  write_file("bad.txt", "garbage\n");
  const std::string directory = testing::test_directory();
  // Replaces every "@" with the test's folder.
  const auto in_directory = [&](std::string text) {
    for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, directory);
    return text;
  };
  ImportOptions options = GetParam().options;
  // All three paths are substituted; an empty output stays empty.
  for (std::string* path : {&options.protocol, &options.capture, &options.output})
    *path = in_directory(*path);
  std::ostringstream script;
  std::ostringstream messages;
  try {
    import_capture(options, script, messages);
    FAIL() << "imported";
  } catch (const HostError& error) {
    EXPECT_EQ(error.what(), in_directory(GetParam().message));
  }
  // A failed import writes nothing to the script stream either.
  EXPECT_EQ(script.str(), "");
}

// "@" stands for the test's own folder.
const std::string kDir = "@";
// Each case has one wrong input: no rate without a time chunk, a rate of 0, a missing capture, a
// capture where no line decodes, or an output folder that doesn't exist.
const ImportError kImportErrors[] = {
    {"NoTimeNoRate",
     {kDir + "/small.xml", kDir + "/good.txt", "", std::nullopt},
     kDir + "/small.xml: no chunk has <variable>time</variable>; give --rate HZ, the records per second"},
    {"RateNotPositive",
     {kDir + "/small.xml", kDir + "/good.txt", "", 0.0},
     "--rate 0 is not a positive number of records per second"},
    {"MissingCapture", {kDir + "/small.xml", kDir + "/none.txt", "", 20.0}, kDir + "/none.txt: no such file"},
    {"NothingDecodes",
     {kDir + "/small.xml", kDir + "/bad.txt", "", 20.0},
     kDir + "/bad.txt: no record matches " + kDir + "/small.xml; no script written"},
    {"OutputFolderMissing",
     {kDir + "/small.xml", kDir + "/good.txt", kDir + "/no-folder/out.script", 20.0},
     kDir + "/no-folder/out.script: cannot be written: No such file or directory"},
};

// Each instance is named by its case name.
INSTANTIATE_TEST_SUITE_P(Feeds, ImportErrorTest, ::testing::ValuesIn(kImportErrors),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace panel_host::feeds
