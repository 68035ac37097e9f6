// One mapping, three ways in: the same property values give exactly the same
// host variables whether FlightGear sends them as generic-protocol records
// (the UDP feed), over its web server (the web-server feed), or a capture of
// the records is imported. The values are those of the recorded web-server
// session, through the c172p mapping we ship.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "fake_flightgear.h"
#include "feeds/capture_import.h"
#include "feeds/property_messages.h"
#include "feeds/property_table.h"
#include "feeds/record_decoder.h"
#include "flightgear_packing.h"

namespace panel_host::feeds {
namespace {

using Json = nlohmann::json;

// Properties of the mapping that the recorded session did not watch, as a
// FlightGear 2020.3 c172p reported them.
const std::map<std::string, std::string> kUnrecorded = {
    {"/instrumentation/clock/indicated-hour", "7"},
    {"/instrumentation/clock/indicated-min", "7"},
    {"/engines/engine/cht-degf", "261.363578"},
    {"/engines/active-engine/indicated-oil-final-temperature-degf", "71.867856"},
    {"/sim/time/hobbs/engine", "1.491667"},
    {"/consumables/fuel/tank/level-norm", "0.248043"},
};

// FlightGear's generic protocol, written out here on its own: the property
// read as the chunk's type, its factor and offset, the C cast, then printf.
std::string flightgear_field(const ProtocolChunk& chunk, double property) {
  double sent = 0;
  switch (chunk.type) {
    case ChunkType::byte:
    case ChunkType::word:
    case ChunkType::integer:
    case ChunkType::boolean:
      sent = chunk.offset + static_cast<int>(property) * chunk.factor;
      break;
    case ChunkType::fixed:
    case ChunkType::single_float:
      sent = chunk.offset + static_cast<float>(property) * chunk.factor;
      break;
    case ChunkType::double_float:
    case ChunkType::string:
      sent = chunk.offset + property * chunk.factor;
      break;
  }
  return testing::ascii_field(chunk, sent);
}

std::string update_text(const std::string& path, const std::string& value, double ts) {
  return fmt::format(
      R"({{"path":"{}","name":"x","value":{},"type":"double","index":0,"ts":{:f},"nChildren":0}})", path,
      value, ts);
}

struct Frame {
  double time;                          // the record's
  std::map<std::uint32_t, double> udp;  // the record decoded
  std::map<std::uint32_t, double> web;  // the web-server feed's variables after the frame's updates
  std::optional<double> web_time;
};

class OneMappingThreeWays : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const GenericProtocol mapping = read_generic_protocol(FLIGHTGEAR_DIR "/panel-vars.xml");
    const RecordDecoder decoder(mapping);
    PropertyTable table(mapping);
    std::map<std::string, double> properties;
    std::map<std::uint32_t, double> web;
    std::vector<VariableValue> fresh;
    frames_ = new std::vector<Frame>;
    std::string capture;

    std::set<std::string> watched;
    for (const std::string& property : table.properties()) watched.insert(flightgear_path(property));
    const auto take = [&](const std::string& text) {
      const auto read = read_property_update(text);
      ASSERT_EQ(read.index(), 0u) << text;
      const PropertyUpdate& update = std::get<PropertyUpdate>(read);
      properties[update.path] = std::get<double>(*update.value);
      // The feed subscribes to these only.
      if (!watched.contains(update.path)) return;
      ASSERT_EQ(table.take(update, fresh), std::nullopt) << text;
      for (const VariableValue& value : fresh) web[value.id] = value.value;
      fresh.clear();
    };
    const std::vector<std::string>& recorded = testing::FakeFlightGear::recorded_updates();
    const double first_ts = Json::parse(recorded.front())["ts"];
    for (const auto& [path, value] : kUnrecorded) take(update_text(path, value, first_ts));

    for (std::size_t at = 0; at < recorded.size();) {
      // One frame: the messages that share a "ts".
      const double ts = Json::parse(recorded[at])["ts"];
      for (; at < recorded.size() && Json::parse(recorded[at])["ts"] == ts; ++at) take(recorded[at]);

      std::string record;
      for (const ProtocolChunk& chunk : mapping.chunks) {
        if (!record.empty()) record += mapping.var_separator;
        record += flightgear_field(
            chunk, chunk.target == ChunkTarget::time ? ts : properties.at(flightgear_path(chunk.node)));
      }
      capture += record + "\n";
      DecodedRecord decoded;
      ASSERT_EQ(decoder.decode(record, decoded), std::nullopt) << record;
      Frame frame{.time = *decoded.time, .udp = {}, .web = web, .web_time = table.record_time(ts)};
      for (const VariableValue& value : decoded.values) frame.udp[value.id] = value.value;
      frames_->push_back(std::move(frame));
    }
    std::filesystem::create_directories(OUTPUT_DIR "/one_mapping_three_ways");
    const std::string capture_file = OUTPUT_DIR "/one_mapping_three_ways/session.raw";
    std::ofstream(capture_file, std::ios::binary) << capture;
    std::ostringstream script;
    std::ostringstream messages;
    import_capture({FLIGHTGEAR_DIR "/panel-vars.xml", capture_file, "", std::nullopt}, script, messages);
    script_ = new std::string(script.str());
    import_messages_ = new std::string(messages.str());
  }
  static void TearDownTestSuite() {
    delete frames_;
    delete script_;
    delete import_messages_;
  }

  static std::vector<Frame>* frames_;
  static std::string* script_;
  static std::string* import_messages_;
};
std::vector<Frame>* OneMappingThreeWays::frames_ = nullptr;
std::string* OneMappingThreeWays::script_ = nullptr;
std::string* OneMappingThreeWays::import_messages_ = nullptr;

TEST_F(OneMappingThreeWays, TheWebServerGivesWhatTheRecordsGive) {
  ASSERT_EQ(frames_->size(), 295u);
  for (const Frame& frame : *frames_) {
    EXPECT_EQ(frame.web, frame.udp) << "at " << frame.time;
    EXPECT_EQ(frame.web_time, frame.time);
  }
  // Vertical speed by the double nearest 1/60 on both ways.
  EXPECT_EQ(frames_->front().udp.at(556), -787.3 * (1.0 / 60.0));
}

TEST_F(OneMappingThreeWays, TheImportedCaptureGivesWhatTheRecordsGive) {
  EXPECT_NE(import_messages_->find("295 records read, 0 skipped"), std::string::npos) << *import_messages_;
  // The script's variables at each record's time.
  std::istringstream lines(*script_);
  std::string line;
  std::map<std::uint32_t, double> variables;
  double clock = 0;
  std::size_t next = 0;
  const double start = frames_->front().time;
  const auto reached = [&](double until) {
    for (; next < frames_->size() && (*frames_)[next].time - start < until - 1e-7; ++next)
      EXPECT_EQ(variables, (*frames_)[next].udp) << "at " << (*frames_)[next].time;
  };
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string command;
    std::string number;
    words >> command;
    if (command == "wait") {
      words >> number;
      reached(clock + std::stod(number));
      clock += std::stod(number);
    } else if (command == "set") {
      std::uint32_t id = 0;
      words >> id >> number;
      double value = 0;
      std::from_chars(number.data(), number.data() + number.size(), value);
      variables[id] = value;
    }
  }
  reached(clock + 1);
  EXPECT_EQ(next, frames_->size());
}

}  // namespace
}  // namespace panel_host::feeds
