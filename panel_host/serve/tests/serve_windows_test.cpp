// Every window of a panel from one session: the windows listed, each one's
// session, picture and stream (?window=NAME, named as --window names it),
// one set of variables behind them all, and --window narrowing serve to one.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "net/websocket_client.h"
#include "served_panel.h"

namespace {

using namespace std::chrono_literals;
using panel_host::Json;
using serve_test::Client;
using serve_test::EventReader;
using serve_test::json_of;
using serve_test::Reply;
using serve_test::ServedPanel;

const std::string kTwoScreens = TEST_DATA_DIR "/two_screens.cfg";

// Reads a big-endian 32-bit number starting at byte `at`. A PNG's IHDR chunk keeps the width at
// byte 16 and the height at byte 20. Each byte is cast to unsigned char first, so a byte of 0x80
// or more is not sign-extended into the upper bits; bytes 00 00 01 A4 give 420.
std::uint32_t png_number(const std::string& png, std::size_t at) {
  return static_cast<std::uint32_t>(
      static_cast<unsigned char>(png[at]) << 24 | static_cast<unsigned char>(png[at + 1]) << 16 |
      static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]));
}

// Keeps the order of the entries, so a comparison checks both which instances are present and
// their order; [{"instance":2},{"instance":3}] gives {2, 3}.
std::vector<int> instance_numbers(const Json& instances) {
  std::vector<int> numbers;
  for (const Json& instance : instances) numbers.push_back(instance["instance"].get<int>());
  return numbers;
}

// One server is started for the whole suite and killed after it, so every test talks to the same
// process; a variable posted by one test is still set in the tests after it.
class TwoScreens : public testing::Test {
 protected:
  static void SetUpTestSuite() { served = new ServedPanel({kTwoScreens, "--gauges", GAUGES_DIR}); }
  static void TearDownTestSuite() { delete served; }
  static ServedPanel* served;
};
ServedPanel* TwoScreens::served = nullptr;

TEST_F(TwoScreens, ListsTheWindowsThatCanBeDrawn) {
  // Only windows with a size are listed: the config's window of size zero still runs its gauge, as
  // /api/state shows in the next test, but is not listed here.
  const Json windows = json_of(served->client().get("/api/windows"));
  ASSERT_EQ(windows["windows"].size(), 2u) << windows << ": the window of size zero is run, not shown";
  EXPECT_EQ(windows["first"], "Window00");
  EXPECT_EQ(windows["read_only"], false);
  const Json& second = windows["windows"][1];
  EXPECT_EQ(second["name"], "Window01");
  EXPECT_EQ(second["title"], "First Officer");
  EXPECT_EQ(second["ident"], "FIRST_OFFICER");
  EXPECT_EQ(second["kind"], "window");
  EXPECT_EQ(second["size"], Json::parse("[420, 240]"));
  EXPECT_EQ(second["screen"], "/screen/Window01");
}

// Without ?window the session is the first window's; instance numbers count across the whole
// panel, so the second window's gauges are 2 and 3 rather than starting again at 1.
TEST_F(TwoScreens, EachWindowHasItsSessionWithNumbersRunningAcrossThePanel) {
  const Client client = served->client();
  const Json first = json_of(client.get("/api/session"));
  EXPECT_EQ(first["size"], Json::parse("[320, 320]"));
  EXPECT_EQ(instance_numbers(first["instances"]), std::vector<int>{1});
  // A window can be named by its name, by its title in any case (with the space URL-encoded as
  // %20) or by its ident, and each must reach Window01.
  for (const char* name : {"Window01", "first%20officer", "FIRST_OFFICER"}) {
    const Json second = json_of(client.get(std::string("/api/session?window=") + name));
    EXPECT_EQ(second["size"], Json::parse("[420, 240]")) << name;
    EXPECT_EQ(instance_numbers(second["instances"]), (std::vector<int>{2, 3})) << name;
  }
  // The hidden window's logic gauge runs in the same session.
  EXPECT_EQ(instance_numbers(json_of(client.get("/api/state"))["instances"]), (std::vector<int>{1, 2, 3, 4}));
  // An unknown window is a 404 whose error lists only the listed windows, not the one of size
  // zero.
  const Reply unknown = client.get("/api/session?window=Window07");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_NE(unknown.error().find("there are: Window00, Window01"), std::string::npos) << unknown.body;
}

TEST_F(TwoScreens, PicturesAreOfOneWindowAndFindTheirGauges) {
  const Client client = served->client();
  // With only ?window, the picture is the whole window, 420 by 240, read from the PNG header.
  const Reply second = client.get("/api/frame.png?window=Window01");
  ASSERT_EQ(second.status, 200);
  EXPECT_EQ(png_number(second.body, 16), 420u);
  EXPECT_EQ(png_number(second.body, 20), 240u);
  // With only ?instance, the server finds the window that draws instance 3; the picture is that
  // gauge's area alone, 170 wide.
  const Reply clock = client.get("/api/frame.png?instance=3");
  ASSERT_EQ(clock.status, 200) << clock.body;
  EXPECT_EQ(png_number(clock.body, 16), 170u);
  // A window together with an instance it does not draw is refused with 400 rather than answered
  // with another window's picture.
  const Reply elsewhere = client.get("/api/frame.png?window=Window00&instance=3");
  EXPECT_EQ(elsewhere.status, 400);
  EXPECT_NE(elsewhere.error().find("not drawn on Window00"), std::string::npos) << elsewhere.body;
}

TEST_F(TwoScreens, ScreenPagesAreServedForTheirWindows) {
  const Client client = served->client();
  // The bare /screen and /screen/ are served as well as a name or a lower-case title; rfind(...,
  // 0) == 0 tests for a prefix, so a "; charset" suffix on the content type still passes.
  for (const char* path : {"/screen/Window01", "/screen/captain", "/screen/", "/screen"}) {
    const Reply page = client.get(path);
    EXPECT_EQ(page.status, 200) << path;
    EXPECT_EQ(page.header("content-type").rfind("text/html", 0), 0u) << path;
    EXPECT_EQ(page.header("x-frame-options"), "DENY") << "another site may not frame it";
  }
  EXPECT_EQ(client.get("/screen/Window07").status, 404);
  EXPECT_EQ(client.get("/screen.js").status, 200);
}

// One variable, two windows: each window's stream carries its own picture and
// instances, and both change.
TEST_F(TwoScreens, AVariableChangesBothScreens) {
  // Each reader runs its own thread with its own connection, one stream per window.
  EventReader captain(served->port(), "/api/events?window=Window00");
  EventReader first_officer(served->port(), "/api/events?window=Window01");
  // An index of 1 means exactly one event came before the first frame; that event (index 0)
  // carries the window's instances checked next, and the frame at index 1 covers the whole window
  // as one region.
  ASSERT_EQ(captain.wait_for("frame", 0, 10s), 1);
  ASSERT_EQ(first_officer.wait_for("frame", 0, 10s), 1);
  EXPECT_EQ(instance_numbers(captain.events()[0].data["instances"]), std::vector<int>{1});
  EXPECT_EQ(captain.events()[1].data["regions"][0]["width"], 320);
  EXPECT_EQ(instance_numbers(first_officer.events()[1].data["instances"]), (std::vector<int>{2, 3}));
  EXPECT_EQ(first_officer.events()[1].data["regions"][0]["width"], 420);

  // The counts are taken before the post so that the waits below only look at events that arrive
  // after it.
  const std::size_t seen_captain = captain.events().size();
  const std::size_t seen_first_officer = first_officer.events().size();
  // The post names no window; both streams must receive its effects.
  ASSERT_EQ(served->client().post("/api/variables", R"({"74": 8000})").status, 204);
  for (const auto& [stream, seen] :
       {std::pair{&captain, seen_captain}, std::pair{&first_officer, seen_first_officer}}) {
    // The variables message is shared, so it must reach both windows' streams.
    EXPECT_GE(stream->wait_for("variables", seen, 5s), 0);
    const int frame = stream->wait_for("frame", seen, 5s);
    ASSERT_GE(frame, 0);
    const std::vector<serve_test::StreamEvent> events = stream->events();
    // Every frame after the change lists only its own window's instances: instance 1 on the
    // captain stream and never on the other.
    for (std::size_t i = seen; i < events.size(); ++i) {
      if (events[i].name != "frame") continue;
      for (const Json& instance : events[i].data["instances"])
        EXPECT_EQ(instance["instance"] == 1, stream == &captain) << "another window's instance";
    }
  }
}

// The messages of a WebSocket stream, text and binary alike.
class SocketMessages {
 public:
  // The message callback runs on the socket client's thread, hence the lock; notify_all wakes any
  // message() waiting for this index. No handler is given for the end of the stream.
  panel_host::net::WebSocketHandlers handlers() {
    return {.message =
                [this](std::string_view message) {
                  std::lock_guard lock(mutex_);
                  messages_.emplace_back(message);
                  arrived_.notify_all();
                },
            .ended = {}};
  }
  // The `count`th message (from 0), waiting up to `timeout` for it.
  std::optional<std::string> message(std::size_t index, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate guards against spurious wakeups; on a timeout the result is nullopt. A copy is
    // returned because the vector may reallocate once the lock is released.
    if (!arrived_.wait_for(lock, timeout, [&] { return messages_.size() > index; })) return std::nullopt;
    return messages_[index];
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> messages_;
};

// Little-endian, unlike png_number: the loop runs from byte at+3 down to byte at, so byte at+3
// ends up highest; bytes 10 00 00 00 give 16.
std::uint32_t u32_at(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// Binary frames are asked for on a WebSocket: the first is the whole picture,
// later ones only what changed; an event stream cannot have them.
TEST_F(TwoScreens, BinaryFramesComeOverAWebSocket) {
  const Client client = served->client();
  // An HTTP event stream accepts text frames only; asking it for binary frames, or for an unknown
  // format, is a 400.
  EXPECT_EQ(client.get("/api/events?frames=binary").status, 400);
  EXPECT_EQ(client.get("/api/events?frames=webp").status, 400);

  SocketMessages seen;
  panel_host::net::WebSocketClient socket(seen.handlers());
  // The test expects connect to report no error.
  ASSERT_EQ(socket.connect({"127.0.0.1", static_cast<std::uint16_t>(served->port()),
                            "/api/events?window=Window01&frames=binary"}),
            std::nullopt);
  // The first message is text: the session event as JSON.
  const std::optional<std::string> session = seen.message(0, 10s);
  ASSERT_TRUE(session);
  EXPECT_EQ(Json::parse(*session)["event"], "session");
  const std::optional<std::string> whole = seen.message(1, 10s);
  ASSERT_TRUE(whole);
  // A binary frame starts with a 4-byte little-endian length, then that many bytes of JSON header,
  // then the pixel runs.
  const std::uint32_t length = u32_at(*whole, 0);
  const Json header = Json::parse(whole->substr(4, length));
  const int width = header["size"][0], height = header["size"][1];
  EXPECT_EQ(width, 420);
  EXPECT_EQ(header["regions"],
            Json::parse(R"([{"x":0,"y":0,"width":420,"height":)" + std::to_string(height) + "}]"));
  EXPECT_EQ(instance_numbers(header["instances"]), (std::vector<int>{2, 3}));
  // One run of every pixel.
  EXPECT_EQ(u32_at(*whole, 4 + length), 0u);
  // That one run starts at pixel 0 and covers width times height pixels.
  EXPECT_EQ(u32_at(*whole, 8 + length), static_cast<std::uint32_t>(width * height));
  // The size is the length prefix, the header, the run's two 4-byte numbers and 4 bytes per pixel;
  // at 420 by 240 that is 4 + length + 8 + 403200.
  EXPECT_EQ(whole->size(), 4 + length + 8 + static_cast<std::size_t>(width) * height * 4);

  // A different value from the 8000 posted earlier in the suite, so the shared server's picture
  // has something to change.
  ASSERT_EQ(client.post("/api/variables", R"({"74": 1234})").status, 204);
  bool changed = false;
  // Text messages are skipped, and so are binary frames with no regions, which carry nothing new;
  // the loop stops at the first frame with regions and fails after 5 s without one.
  for (std::size_t i = 2; !changed; ++i) {
    const std::optional<std::string> message = seen.message(i, 5s);
    ASSERT_TRUE(message) << "no frame of the change";
    if (message->rfind(R"({"event")", 0) == 0) continue;  // a text message: variables
    const Json next = Json::parse(message->substr(4, u32_at(*message, 0)));
    changed = !next["regions"].empty();
    if (changed) {
      // A frame of the change alone must be under a quarter of the bytes of the whole picture.
      EXPECT_LT(message->size(), whole->size() / 4) << "only what changed";
    }
  }
  socket.close();
}

TEST_F(TwoScreens, TheMouseFindsAnInstanceOnAnyWindow) {
  // The click names only instance 3; the server finds the window that draws it without ?window.
  const Json click =
      json_of(served->client().post("/api/mouse", R"({"instance": 3, "x": 18, "y": 264, "action": "down"})"));
  EXPECT_EQ(click["event"], "click");
  EXPECT_EQ(click["instance"], 3);
  EXPECT_EQ(click["key_events"], Json::parse("[[65657, 0]]"));
}

TEST(OneWindow, WindowNarrowsServeToThatWindowAlone) {
  // A server of its own, not the suite's, since --window changes what is loaded; the window is
  // chosen here by its title.
  ServedPanel served({kTwoScreens, "--gauges", GAUGES_DIR, "--window", "First Officer"});
  const Client client = served.client();
  const Json windows = json_of(client.get("/api/windows"));
  ASSERT_EQ(windows["windows"].size(), 1u);
  EXPECT_EQ(windows["first"], "Window01");
  // As a panel of that window: its gauges are instances 1 and 2.
  EXPECT_EQ(instance_numbers(json_of(client.get("/api/session"))["instances"]), (std::vector<int>{1, 2}));
  EXPECT_EQ(instance_numbers(json_of(client.get("/api/state"))["instances"]), (std::vector<int>{1, 2}));
}

}  // namespace
