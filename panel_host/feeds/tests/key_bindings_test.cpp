// Key bindings in a mapping file: read or refused with the line, found by
// event and gauge, and the value each writes.
#include "feeds/key_bindings.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/host_error.h"
#include "feeds/generic_protocol.h"

namespace panel_host::feeds {
namespace {

// A mapping with one chunk and `extra` after <generic> (from line 4).
std::string mapping(const std::string& extra) {
  return "<PropertyList><generic><output>\n"
         "<chunk><name>alt</name><node>/a</node><type>float</type><format>%.1f</format><variable>74</"
         "variable>"
         "</chunk>\n"
         "</output></generic>\n" +
         extra + "</PropertyList>\n";
}

std::string key(const std::string& event, const std::string& binding, const std::string& more = "") {
  return "<key-bindings><key><name>k</name><event>" + event + "</event>" + more + "\n<binding>" + binding +
         "</binding></key></key-bindings>\n";
}

// The command and property of an adjust binding, without the step that each case adds or leaves
// out.
const std::string kAdjust =
    "<command>property-adjust</command><property>/instrumentation/altimeter/setting-inhg</property>";

// The first two keys bind the same event, once in hexadecimal and once in decimal, as the first
// key_event of 65883 shows. The second key names a gauge, so the pair isn't refused as a
// duplicate. <failure> takes decimal or 0x, and a repeated 20 is kept once, in first-seen order.
TEST(KeyBindings, AreReadInFlightGearsBindingWords) {
  const GenericProtocol read = parse_generic_protocol(
      mapping("<key-bindings>\n"
              " <key><name>up</name><event>0x1015B</event><binding>" +
              kAdjust +
              "<step>0.01</step><min>28</min><max>31</max></binding></key>\n"
              " <key><event>65883</event><gauge>ID_Norva_AltimMtr</gauge><binding>"
              "<command>property-adjust</command><property>/instrumentation/altimeter/setting-hpa</property>"
              "<step>1</step><min>-180</min><max>180</max><wrap>true</wrap></binding></key>\n"
              " <key><name>power</name><event>7</event><binding><command>property-toggle</command>"
              "<property>/a/switch</property></binding></key>\n"
              " <key><name>std</name><event>8</event><binding><command>property-assign</command>"
              "<property>/a/flag</property><value>true</value></binding></key>\n"
              "</key-bindings>\n"
              "<feed-lost><failure>20</failure><failure>0x12</failure><failure>20</failure></feed-lost>\n"),
      "c172p.xml");
  ASSERT_EQ(read.key_bindings.size(), 4u);
  const KeyBinding& up = read.key_bindings[0];
  EXPECT_EQ(up.name, "up");
  EXPECT_EQ(up.key_event, 65883u);
  EXPECT_EQ(up.gauge, "");
  EXPECT_EQ(up.command, PropertyCommand::adjust);
  EXPECT_EQ(up.property, "/instrumentation/altimeter/setting-inhg");
  EXPECT_EQ(up.step, 0.01);
  EXPECT_EQ(up.min, 28);
  EXPECT_EQ(up.max, 31);
  EXPECT_FALSE(up.wrap);
  // The line of the <key> element.
  EXPECT_EQ(up.line, 5);
  // A key without <name> is called by the line it starts on.
  EXPECT_EQ(read.key_bindings[1].name, "at line 6");
  EXPECT_EQ(read.key_bindings[1].gauge, "ID_Norva_AltimMtr");
  EXPECT_TRUE(read.key_bindings[1].wrap);
  EXPECT_EQ(read.key_bindings[2].command, PropertyCommand::toggle);
  EXPECT_EQ(read.key_bindings[3].value, PropertyValue(true));
  EXPECT_EQ(read.lost_failures, (std::vector<std::int32_t>{20, 18}));

  // For event 65883, a gauge with its own binding gets it, and any other gauge falls back to the
  // binding without one. An event bound by no key gives nullptr.
  EXPECT_EQ(find_key_binding(read.key_bindings, 65883, "Altimetro"), &read.key_bindings[0]);
  EXPECT_EQ(find_key_binding(read.key_bindings, 65883, "ID_Norva_AltimMtr"), &read.key_bindings[1]);
  EXPECT_EQ(find_key_binding(read.key_bindings, 65884, "Altimetro"), nullptr);
}

// extra is placed after <generic> by mapping; message is the expected start of the error.
struct BadBinding {
  const char* name;
  std::string extra;
  const char* message;
};
void PrintTo(const BadBinding& c, std::ostream* out) {
  *out << c.name;
}

const BadBinding kBadBindings[] = {
    {"no_event", "<key-bindings><key><binding>" + kAdjust + "<step>1</step></binding></key></key-bindings>\n",
     "c172p.xml:4: key 'at line 4' has no <event>"},
    {"event_not_a_number", key("up", kAdjust + "<step>1</step>"),
     "c172p.xml:4: <event> 'up' is not a whole number (decimal or 0x hexadecimal)"},
    {"event_zero", key("0", kAdjust + "<step>1</step>"), "c172p.xml:4: key 'k': <event> 0 is no key event"},
    {"no_binding", "<key-bindings><key><name>k</name><event>1</event></key></key-bindings>\n",
     "c172p.xml:4: key 'k' has no <binding>"},
    {"two_bindings",
     "<key-bindings><key><name>k</name><event>1</event><binding/>\n<binding/></key></key-bindings>\n",
     "c172p.xml:5: key 'k' has a second <binding>"},
    {"unknown_command", key("1", "<command>nasal</command><property>/a</property>"),
     "c172p.xml:5: key 'k': <command> 'nasal' is not property-assign, property-adjust or property-toggle"},
    {"no_property", key("1", "<command>property-toggle</command>"), "c172p.xml:5: key 'k' has no <property>"},
    {"property_not_a_path", key("1", "<command>property-toggle</command><property>a b</property>"),
     "c172p.xml:5: key 'k': <property> 'a b' is not a property path (/like/this)"},
    {"assign_without_value", key("1", "<command>property-assign</command><property>/a</property>"),
     "c172p.xml:5: key 'k': property-assign needs a <value>"},
    {"assign_not_finite",
     key("1", "<command>property-assign</command><property>/a</property><value>nan</value>"),
     "c172p.xml:5: <value> 'nan' is not a finite number"},
    {"adjust_without_step", key("1", kAdjust), "c172p.xml:5: key 'k': property-adjust needs a <step>"},
    {"adjust_zero_step", key("1", kAdjust + "<step>0</step>"),
     "c172p.xml:5: key 'k': <step> must be a number other than 0"},
    {"min_not_below_max", key("1", kAdjust + "<step>1</step><min>5</min><max>5</max>"),
     "c172p.xml:5: key 'k': <min> must be below <max>"},
    {"wrap_without_range", key("1", kAdjust + "<step>1</step><max>5</max><wrap>true</wrap>"),
     "c172p.xml:5: key 'k': <wrap> needs both <min> and <max>"},
    {"toggle_with_a_step",
     key("1", "<command>property-toggle</command><property>/a</property><step>1</step>"),
     "c172p.xml:5: key 'k': <step> does not go with property-toggle"},
    {"misspelt_element", key("1", kAdjust + "<stpe>1</stpe>"),
     "c172p.xml:5: key 'k' has an unknown element <stpe> (it takes command, property, value, step, min, max, "
     "wrap)"},
    {"bound_twice",
     "<key-bindings>\n<key><name>a</name><event>1</event><binding>" + kAdjust +
         "<step>1</step></binding></key>\n<key><name>b</name><event>1</event><binding>" + kAdjust +
         "<step>-1</step></binding></key>\n</key-bindings>\n",
     "c172p.xml:6: key 'b' binds event 1 again (key 'a', line 5)"},
    {"not_a_key", "<key-bindings><button/></key-bindings>\n",
     "c172p.xml:4: <key-bindings> holds <key> elements, not <button>"},
    {"failure_zero", "<feed-lost><failure>0</failure></feed-lost>\n",
     "c172p.xml:4: <failure> 0 is not a failure key (1 to 2147483647)"},
    {"failure_not_a_number", "<feed-lost><failure>pitot</failure></feed-lost>\n",
     "c172p.xml:4: <failure> 'pitot' is not a whole number"},
};

class BadBindingTest : public ::testing::TestWithParam<BadBinding> {};

TEST_P(BadBindingTest, IsRefusedWithItsLine) {
  const BadBinding& c = GetParam();
  try {
    parse_generic_protocol(mapping(c.extra), "c172p.xml");
    FAIL() << "accepted";
  } catch (const HostError& error) {
    // Only a prefix is compared, so an error may carry more text after the expected message.
    EXPECT_EQ(std::string(error.what()).substr(0, std::string(c.message).size()), c.message) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Feeds, BadBindingTest, ::testing::ValuesIn(kBadBindings),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// now is the property's current value, or nullopt when it isn't known yet. expected is either the
// value written or the error text.
struct ValueCase {
  const char* name;
  KeyBinding binding;
  std::optional<PropertyValue> now;
  std::variant<PropertyValue, std::string> expected;
};
void PrintTo(const ValueCase& c, std::ostream* out) {
  *out << c.name;
}

// With the defaults, the adjust binding has no range and doesn't wrap.
KeyBinding adjust(double step, std::optional<double> min = {}, std::optional<double> max = {},
                  bool wrap = false) {
  return {.name = "k",
          .command = PropertyCommand::adjust,
          .property = "/a",
          .step = step,
          .min = min,
          .max = max,
          .wrap = wrap};
}

const ValueCase kValues[] = {
    {"assign_needs_no_value",
     {.command = PropertyCommand::assign, .property = "/a", .value = 29.92},
     std::nullopt,
     PropertyValue(29.92)},
    {"step_up", adjust(0.01), PropertyValue(29.92), PropertyValue(29.93)},
    {"steps_stay_round", adjust(0.01), PropertyValue(29.930000000000003), PropertyValue(29.94)},
    {"step_off_the_grid", adjust(0.01), PropertyValue(29.973), PropertyValue(29.983)},
    {"clamped_at_max", adjust(0.01, 28, 31), PropertyValue(30.995), PropertyValue(31.0)},
    {"clamped_at_min", adjust(-1, 948, 1050), PropertyValue(948.4), PropertyValue(948.0)},
    {"wraps_past_max", adjust(1, -180, 180, true), PropertyValue(179.5), PropertyValue(-179.5)},
    {"wraps_at_max_to_min", adjust(1, -180, 180, true), PropertyValue(179.0), PropertyValue(-180.0)},
    {"wraps_below_min", adjust(-60, -43200, 43200, true), PropertyValue(-43200.0), PropertyValue(43140.0)},
    {"wraps_far_outside", adjust(1, 0, 360, true), PropertyValue(1000.0), PropertyValue(281.0)},
    {"toggle_bool",
     {.command = PropertyCommand::toggle, .property = "/a"},
     PropertyValue(true),
     PropertyValue(false)},
    {"toggle_number",
     {.command = PropertyCommand::toggle, .property = "/a"},
     PropertyValue(0.0),
     PropertyValue(1.0)},
    {"toggle_unknown",
     {.command = PropertyCommand::toggle, .property = "/a"},
     std::nullopt,
     std::string("the value of /a is not known yet")},
    {"adjust_unknown", adjust(1), std::nullopt, std::string("the value of /a is not known yet")},
    {"adjust_a_bool", adjust(1), PropertyValue(true),
     std::string("/a is true; property-adjust needs a number")},
    {"adjust_out_of_range", adjust(1e308), PropertyValue(1.7e308),
     std::string("1.7e+308 + 1e+308 is out of range")},
};

class BoundValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(BoundValueTest, IsWhatTheBindingWrites) {
  const ValueCase& c = GetParam();
  // The result is either the written PropertyValue or the error text, and both must equal
  // expected.
  EXPECT_EQ(bound_value(c.binding, c.now), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Feeds, BoundValueTest, ::testing::ValuesIn(kValues),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace panel_host::feeds
