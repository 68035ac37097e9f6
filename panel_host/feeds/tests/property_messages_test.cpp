// FlightGear's property websocket messages: updates read (as FlightGear 2020.3
// writes them, and broken), paths as it writes them back, commands sent.
#include "feeds/property_messages.h"

#include <gtest/gtest.h>

namespace panel_host::feeds {
namespace {

// Each case pairs a raw websocket message with what read_property_update must return. The
// variant's index says which kind of result is expected: a PropertyUpdate when the message is
// read, or the exact text of the refusal when it is not.
struct UpdateCase {
  const char* name;
  const char* message;
  std::variant<PropertyUpdate, std::string> expected;
};
// Lets gtest print a failing case by its name instead of as the raw bytes of the struct.
void PrintTo(const UpdateCase& c, std::ostream* out) {
  *out << c.name;
}

// Builds an expected update, with ts landing in sim_time. A std::nullopt in either optional stands
// for a message that lacks that field.
PropertyUpdate update(const char* path, std::optional<PropertyValue> value, std::optional<double> ts) {
  return {.path = path, .value = value, .sim_time = ts};
}

const UpdateCase kUpdates[] = {
    {"double",
     R"({"path":"/instrumentation/altimeter/setting-inhg","name":"setting-inhg","value":30.120000,"type":"double","index":0,"ts":35.750000,"nChildren":0})",
     update("/instrumentation/altimeter/setting-inhg", PropertyValue(30.12), 35.75)},
    {"long",
     R"({"path":"/instrumentation/clock/indicated-sec","name":"indicated-sec","value":25636,"type":"long","index":0,"ts":20.758333,"nChildren":0})",
     update("/instrumentation/clock/indicated-sec", PropertyValue(25636.0), 20.758333)},
    {"bool",
     R"({"path":"/instrumentation/altimeter/serviceable","name":"serviceable","value":true,"type":"bool","index":0,"nChildren":0})",
     update("/instrumentation/altimeter/serviceable", PropertyValue(true), std::nullopt)},
    {"number_as_text",
     R"({"path":"/sim/x","name":"x","value":"29.95","type":"unspecified","index":0,"nChildren":0})",
     update("/sim/x", PropertyValue(29.95), std::nullopt)},
    {"no_value", R"({"path":"/no/such","name":"such","type":"-","index":0,"ts":1.5,"nChildren":0})",
     update("/no/such", std::nullopt, 1.5)},
    {"not_json", "hello", std::string("not JSON: 'hello'")},
    {"truncated", R"({"path":"/a","va)", std::string(R"(not JSON: '{"path":"/a","va')")},
    {"array", "[]", std::string("not a JSON object: '[]'")},
    {"no_path", "{}", std::string("no \"path\": '{}'")},
    {"path_not_text", R"({"path":42})", std::string(R"(no "path": '{"path":42}')")},
    {"null_value", R"({"path":"/a","value":null})",
     std::string("/a: the value is null (FlightGear writes NaN so)")},
    {"text_value", R"({"path":"/a","value":"c172p"})", std::string("/a: the value 'c172p' is not a number")},
    {"object_value", R"({"path":"/a","value":{}})",
     std::string("/a: the value is neither a number nor true or false")},
    {"ts_text", R"({"path":"/a","value":1,"ts":"soon"})", std::string("/a: \"ts\" is not a number")},
    {"too_deep", R"({"path":"/a","value":1,"children":[[[[[[1]]]]]]})",
     update("/a", PropertyValue(1.0), std::nullopt)},
    {"control_bytes_shown_safely", "\x01\xff", std::string("not JSON: '\?\?'")},
};

class PropertyUpdateTest : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(PropertyUpdateTest, IsReadOrRefusedWithWhy) {
  const UpdateCase& c = GetParam();
  const auto read = read_property_update(c.message);
  // The indices are compared first, so a case expected to fail that was read (or the reverse)
  // stops here. The refusal text, when there is one, is printed so the cause can be seen.
  ASSERT_EQ(read.index(), c.expected.index())
      << (read.index() == 1 ? std::get<std::string>(read) : "an update");
  // For a refusal, the whole text must match, not just a part of it.
  if (const auto* problem = std::get_if<std::string>(&c.expected)) {
    EXPECT_EQ(std::get<std::string>(read), *problem);
    return;
  }
  const PropertyUpdate& got = std::get<PropertyUpdate>(read);
  const PropertyUpdate& want = std::get<PropertyUpdate>(c.expected);
  // The fields are compared one by one so that a failure names the field that differs.
  EXPECT_EQ(got.path, want.path);
  EXPECT_EQ(got.value, want.value);
  EXPECT_EQ(got.sim_time, want.sim_time);
}

// The lambda makes each case's name its test name, so every name must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Feeds, PropertyUpdateTest, ::testing::ValuesIn(kUpdates),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// An index of [0] is dropped wherever it stands, while other indices such as [1] and [10] are
// kept. A missing leading slash is added and a trailing one is removed.
TEST(PropertyMessages, PathsAreWrittenAsFlightGearWritesThemBack) {
  EXPECT_EQ(flightgear_path("/engines/engine[0]/cht-degf"), "/engines/engine/cht-degf");
  EXPECT_EQ(flightgear_path("/consumables/fuel/tank[0]/level-norm"), "/consumables/fuel/tank/level-norm");
  EXPECT_EQ(flightgear_path("/consumables/fuel/tank[1]/level-norm"), "/consumables/fuel/tank[1]/level-norm");
  EXPECT_EQ(flightgear_path("/sim/time/hobbs/engine[0]"), "/sim/time/hobbs/engine");
  EXPECT_EQ(flightgear_path("/engines/engine[10]/rpm"), "/engines/engine[10]/rpm");
  EXPECT_EQ(flightgear_path("sim/time/elapsed-sec/"), "/sim/time/elapsed-sec");
}

// Commands are compact JSON. A double keeps its decimal point (1.0 is written as "1.0"), a bool is
// written as true or false, and a quote inside the path is escaped.
TEST(PropertyMessages, CommandsAreFlightGearsJson) {
  EXPECT_EQ(node_command("addListener", "/engines/engine[0]/rpm"),
            R"({"command":"addListener","node":"/engines/engine[0]/rpm"})");
  EXPECT_EQ(set_command("/instrumentation/altimeter/setting-inhg", 30.12),
            R"({"command":"set","node":"/instrumentation/altimeter/setting-inhg","value":30.12})");
  EXPECT_EQ(set_command("/instrumentation/altimeter/serviceable", false),
            R"({"command":"set","node":"/instrumentation/altimeter/serviceable","value":false})");
  EXPECT_EQ(set_command(R"(/odd"path)", 1.0), R"({"command":"set","node":"/odd\"path","value":1.0})");
}

}  // namespace
}  // namespace panel_host::feeds
