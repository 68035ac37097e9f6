/*
 * Installs the panel host's HTTP routes and the fallback that serves the embedded page. Each
 * handler checks its request on the server side, throwing HttpError before anything reaches the
 * panel. It then passes a lambda to panel.answer, which runs that lambda against PanelState and
 * sends the Response it returns. Request data is captured by value, because the lambda runs later
 * on the panel thread. Read routes use Access::Watch, changing ones Access::Drive. The
 * event-stream route subscribes inside its lambda, so a client's start messages come before any
 * later message.
 */
#include "http_api.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "embedded_assets.h"
#include "net/json_body.h"
#include "script_budget.h"
#include "session/event_json.h"

namespace panel_host {
namespace {

using net::Access;
using net::HttpError;
using net::Method;
using Body = nlohmann::json;  // a request's JSON: parsed, never written back

// The bound on mouse coordinates: far beyond any real pixel, yet well inside int.
constexpr int kLargestPixel = 1'000'000;

net::Response json_answer(const Json& body) {
  return net::Response::json(json_line(body));
}

// A body that parses to an array, string or number is refused with 400.
Body object_body(const net::Request& request) {
  Body body = net::parse_json_body(request.body);
  if (!body.is_object()) throw HttpError{400, "the body must be a JSON object"};
  return body;
}

// Range is checked before flooring. Example: with range 1 ... max, 12.7 gives 12 and 0.5 is
// refused. With -1000000 ... 1000000, -0.5 gives -1.
int whole_number(const Body& body, const char* field, int lowest, int highest) {
  const auto found = body.find(field);
  if (found == body.end()) throw HttpError{400, std::string("\"") + field + "\" is missing"};
  if (!found->is_number()) throw HttpError{400, std::string("\"") + field + "\" is not a number"};
  const double number = found->get<double>();
  if (!std::isfinite(number) || number < lowest || number > highest)
    throw HttpError{400, std::string("\"") + field + "\" must lie in " + std::to_string(lowest) + " ... " +
                             std::to_string(highest)};
  return static_cast<int>(std::floor(number));
}

// A replay control's flag or number, when the request gives it.
std::optional<bool> replay_flag(const Body& request, const char* key) {
  const auto found = request.find(key);
  if (found == request.end()) return std::nullopt;
  // Only JSON booleans are taken; the string "true" is refused.
  if (!found->is_boolean()) throw HttpError{400, std::string("\"") + key + "\" must be true or false"};
  return found->get<bool>();
}

std::optional<double> replay_number(const Body& request, const char* key, double min, double max) {
  const auto found = request.find(key);
  if (found == request.end()) return std::nullopt;
  // The negated form refuses anything not inside the closed range [min, max], NaN included.
  if (!found->is_number() || !(found->get<double>() >= min && found->get<double>() <= max))
    throw HttpError{400, std::string("\"") + key + "\" must be a number " + json_line(json_number(min)) +
                             " ... " + json_line(json_number(max))};
  return found->get<double>();
}

ReplayControl replay_control(const Body& request) {
  // Unknown keys are refused up front, so a misspelled control is not ignored.
  for (const auto& [key, value] : request.items())
    if (key != "play" && key != "speed" && key != "loop" && key != "seek")
      throw HttpError{400, "\"" + key + "\": not a replay control (play, speed, loop, seek)"};
  ReplayControl control;
  control.play = replay_flag(request, "play");
  control.loop = replay_flag(request, "loop");
  control.speed =
      replay_number(request, "speed", feeds::ScriptReplay::kSlowest, feeds::ScriptReplay::kFastest);
  control.seek = replay_number(request, "seek", 0, kLongestWait);
  return control;
}

MouseAction mouse_action(const Body& body) {
  const auto found = body.find("action");
  // A missing or non-string action becomes "" and gets the same 400.
  const std::string action = found != body.end() && found->is_string() ? found->get<std::string>() : "";
  if (action == "down") return MouseAction::Down;
  if (action == "up") return MouseAction::Up;
  if (action == "hover") return MouseAction::Hover;
  throw HttpError{400, "\"action\" must be \"down\", \"up\" or \"hover\""};
}

std::string events_text(const std::vector<SessionEvent>& events) {
  std::string text;
  JsonText out(text);
  out.begin_array();
  for (const SessionEvent& event : events) write_event(out, event);
  out.end_array();
  return text;
}

net::Response script_answer(const ScriptOutcome& outcome) {
  if (!outcome.error) return net::Response::json(events_text(outcome.events));
  std::string body;
  JsonText out(body);
  // The object is closed by hand because the events array is appended as finished text. The result
  // is {"error":"...","events":[...]} with status 400.
  out.begin_object().key("error").string(*outcome.error).key("events");
  body += events_text(outcome.events);
  body += '}';
  return net::Response::json(std::move(body), 400);
}

// A key of a JSON object that names a number: a variable id, a failure key.
std::int64_t numbered_key(const std::string& key, const char* what, std::int64_t lowest,
                          std::int64_t highest) {
  std::int64_t number = 0;
  // from_chars takes a leading minus but no plus sign or spaces; the end check refuses trailing
  // text such as "12a". Example: "-1" parses but fails the lowest of 0 for variable ids.
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
  if (key.empty() || error != std::errc() || end != key.data() + key.size() || number < lowest ||
      number > highest)
    throw HttpError{400, "\"" + key + "\" is not a " + what + " (a whole number " + std::to_string(lowest) +
                             " ... " + std::to_string(highest) + ")"};
  return number;
}

std::vector<std::pair<std::uint32_t, double>> variable_values(const Body& body) {
  std::vector<std::pair<std::uint32_t, double>> values;
  for (const auto& [key, value] : body.items()) {
    // The range limit makes the cast to uint32 exact.
    const auto id = static_cast<std::uint32_t>(numbered_key(key, "variable id", 0, UINT32_MAX));
    if (!value.is_number()) throw HttpError{400, "variable " + key + ": the value is not a number"};
    values.emplace_back(id, value.get<double>());
  }
  return values;
}

std::vector<std::pair<std::int32_t, bool>> failure_switches(const Body& body) {
  std::vector<std::pair<std::int32_t, bool>> failed;
  for (const auto& [key, value] : body.items()) {
    // Failure keys start at 1, and INT32_MAX keeps the cast exact.
    const auto number = numbered_key(key, "failure key", 1, INT32_MAX);
    if (!value.is_boolean()) throw HttpError{400, "failure key " + key + ": expected true (failed) or false"};
    failed.emplace_back(static_cast<std::int32_t>(number), value.get<bool>());
  }
  return failed;
}

// The window a request names with ?window=NAME (as --window names one), or
// the first.
std::size_t requested_window(const ServedWindows& windows, const net::Request& request) {
  const std::optional<std::string_view> named = request.query_value("window");
  // With no ?window, the first window is used.
  if (!named) return windows.first;
  if (const std::optional<std::size_t> found = windows.find(*named)) return *found;
  throw HttpError{404, windows.unknown(*named)};
}

// `frames=binary` asks a WebSocket for binary frame messages; `frames=json`
// (or none) for JSON ones.
FrameFormat requested_frame_format(const net::Request& request) {
  const std::optional<std::string_view> named = request.query_value("frames");
  if (!named || *named == "json") return FrameFormat::Text;
  if (*named != "binary") throw HttpError{400, "frames=" + std::string(*named) + ": expected json or binary"};
  // Binary frames need a WebSocket upgrade; a plain event stream cannot carry them.
  if (!request.websocket_upgrade)
    throw HttpError{400, "frames=binary: binary frames need a WebSocket (Upgrade: websocket)"};
  return FrameFormat::Binary;
}

std::optional<int> requested_instance(const net::Request& request) {
  const std::optional<std::string_view> text = request.query_value("instance");
  if (!text) return std::nullopt;
  int number = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
  // Refuses "0", "+1", "1x" and an empty value.
  if (text->empty() || error != std::errc() || end != text->data() + text->size() || number < 1)
    throw HttpError{400, "instance=" + std::string(*text) + ": expected an instance number"};
  return number;
}

net::Response page_file(const EmbeddedAsset& asset) {
  net::Response response = net::Response::content(std::string(asset.content_type), std::string(asset.bytes));
  // Another site may not frame the page (and have its clicks land on it).
  response.headers = {{"Cache-Control", "no-cache"},
                      {"X-Frame-Options", "DENY"},
                      {"Content-Security-Policy", "frame-ancestors 'none'"}};
  return response;
}

// The page's files, index.html at /, and the screen page at /screen/NAME.
net::Response page(const ServedWindows& windows, const std::string& path) {
  constexpr std::string_view kScreen = "/screen";
  // "/" serves index.html; any other path drops its leading slash, so "/app.js" looks up "app.js".
  std::string name = path == "/" ? "index.html" : path.substr(1);
  if (path == kScreen || path.starts_with(std::string(kScreen) + "/")) {
    // Example: "/screen/left" checks window "left". "/screen" and "/screen/" give an empty name,
    // which skips the check and still serves screen.html.
    const std::string window = path.size() > kScreen.size() + 1 ? path.substr(kScreen.size() + 1) : "";
    if (!window.empty() && !windows.find(window)) throw HttpError{404, windows.unknown(window)};
    name = "screen.html";
  }
  // The lookup is by name among embedded assets only, so a path such as "/../x" finds no asset and
  // gets 404.
  const EmbeddedAsset* asset = find_embedded_asset(name);
  if (asset == nullptr) throw HttpError{404, "nothing is served at " + path};
  return page_file(*asset);
}

}  // namespace

void install_api(net::Server& server, PanelThread& panel, WindowStreams& streams, const ApiOptions& options) {
  const ServedWindows& windows = panel.windows();
  server.route(Method::Get, "/api/windows", Access::Watch,
               [&windows, read_only = options.read_only](net::Request, net::Responder responder) {
                 responder.send(json_answer(windows_json(windows, read_only)));
               });
  server.route(
      Method::Get, "/api/session", Access::Watch, [&panel](net::Request request, net::Responder responder) {
        // Resolved before panel.answer, so an unknown window gets 404 without involving the panel.
        const std::size_t window = requested_window(panel.windows(), request);
        panel.answer(responder,
                     [window](PanelState& state) { return json_answer(state.session_json(window)); });
      });
  server.route(Method::Get, "/api/state", Access::Watch, [&panel](net::Request, net::Responder responder) {
    panel.answer(responder, [](PanelState& state) { return net::Response::json(state.state_text()); });
  });
  server.route(Method::Post, "/api/script", Access::Drive,
               [&panel](net::Request request, net::Responder responder) {
                 // A script is a script, whatever its content type says.
                 check_script_budget(request.body, panel.rate());
                 // The body is moved into the lambda, so it is not copied again.
                 panel.answer(responder, [text = std::move(request.body)](PanelState& state) {
                   return script_answer(state.run_script(text));
                 });
               });
  server.route(Method::Get, "/api/replay", Access::Watch, [&panel](net::Request, net::Responder responder) {
    panel.answer(responder, [](PanelState& state) { return json_answer(state.replay_status()); });
  });
  server.route(
      Method::Post, "/api/replay", Access::Drive, [&panel](net::Request request, net::Responder responder) {
        // Parsed here, so a bad control is refused with 400 before the panel is asked.
        const ReplayControl control = replay_control(object_body(request));
        panel.answer(responder,
                     [control](PanelState& state) { return json_answer(state.control_replay(control)); });
      });
  server.route(Method::Post, "/api/variables", Access::Drive,
               [&panel](net::Request request, net::Responder responder) {
                 // variable_values runs in the capture initializer, before panel.answer is called,
                 // so a bad id or value throws without queuing anything.
                 panel.answer(responder, [values = variable_values(object_body(request))](PanelState& state) {
                   state.set_variables(values);
                   return net::Response::no_content();
                 });
               });
  server.route(Method::Post, "/api/night", Access::Drive,
               [&panel](net::Request request, net::Responder responder) {
                 const Body body = object_body(request);
                 const auto on = body.find("on");
                 // A missing or non-boolean "on" is refused.
                 if (on == body.end() || !on->is_boolean())
                   throw HttpError{400, "\"on\" must be true or false"};
                 panel.answer(responder, [on = on->get<bool>()](PanelState& state) {
                   state.set_night(on);
                   return net::Response::no_content();
                 });
               });
  server.route(
      Method::Post, "/api/failures", Access::Drive, [&panel](net::Request request, net::Responder responder) {
        panel.answer(responder, [failed = failure_switches(object_body(request))](PanelState& state) {
          state.set_failures(failed);
          return net::Response::no_content();
        });
      });
  server.route(Method::Post, "/api/mouse", Access::Drive,
               [&panel](net::Request request, net::Responder responder) {
                 const Body body = object_body(request);
                 // Instances are numbered from 1; x and y may be negative, within kLargestPixel.
                 const int instance = whole_number(body, "instance", 1, std::numeric_limits<int>::max());
                 const int x = whole_number(body, "x", -kLargestPixel, kLargestPixel);
                 const int y = whole_number(body, "y", -kLargestPixel, kLargestPixel);
                 const MouseAction action = mouse_action(body);
                 panel.answer(responder, [=](PanelState& state) {
                   return net::Response::json(state.mouse(instance, x, y, action));
                 });
               });
  server.route(Method::Get, "/api/frame.png", Access::Watch,
               [&panel](net::Request request, net::Responder responder) {
                 std::optional<std::size_t> window;
                 // Resolved only when ?window is given; otherwise nullopt reaches frame_png,
                 // unlike /api/session, which falls back to the first window.
                 if (request.query_value("window")) window = requested_window(panel.windows(), request);
                 const std::optional<int> instance = requested_instance(request);
                 panel.answer(responder, [window, instance](PanelState& state) {
                   return net::Response::content("image/png", state.frame_png(window, instance));
                 });
               });
  server.route(Method::Get, "/api/events", Access::Watch,
               [&panel, &streams](net::Request request, net::Responder responder) {
                 const std::size_t window = requested_window(panel.windows(), request);
                 const FrameFormat format = requested_frame_format(request);
                 panel.answer(responder, [&streams, window, format](PanelState& state) {
                   // When streams has no room, an empty Subscription is returned and no stream
                   // starts.
                   if (!streams.has_room()) return net::Subscription();
                   StreamStart start = state.start_stream(window, format);
                   // Subscribed and sent its start here, on the panel thread:
                   // no later message can overtake them.
                   net::Subscription subscription = streams.subscribe(window, format);
                   // The session message goes first, then the frame.
                   subscription.send(net::StreamMessage::event("session", start.session));
                   // A text stream gets the frame as a "frame" event; a binary stream gets it as
                   // one binary message, moved out of start.
                   subscription.send(format == FrameFormat::Text
                                         ? net::StreamMessage::event("frame", start.frame)
                                         : net::StreamMessage::binary(std::move(start.frame)));
                   return subscription;
                 });
               });
  // Handles any request that no route matched.
  server.fallback([&windows](net::Request request, net::Responder responder) {
    responder.send(page(windows, request.path));
  });
}

}  // namespace panel_host
