#include "http_api.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "common/host_error.h"
#include "embedded_assets.h"
#include "session/event_json.h"

namespace panel_host {
namespace {

constexpr int kLargestPixel = 1'000'000;

void send_json_text(httplib::Response& res, std::string body, int status = 200) {
  res.status = status;
  res.set_content(std::move(body), "application/json");
}

void send_json(httplib::Response& res, const Json& body, int status = 200) {
  send_json_text(res, json_line(body), status);
}

void send_error(httplib::Response& res, int status, const std::string& message) {
  send_json(res, {{"error", message}}, status);
}

// Runs a handler, turning refusals into their statuses.
template <class Handler>
httplib::Server::Handler guarded(Handler handler) {
  return [handler](const httplib::Request& req, httplib::Response& res) {
    try {
      handler(req, res);
    } catch (const RequestError& error) {
      send_error(res, error.status, error.message);
    } catch (const PanelStopped& error) {
      send_error(res, 503, error.what());
    } catch (const HostError& error) {
      send_error(res, 500, error.what());
    }
  };
}

Json parse_body(const httplib::Request& req) {
  Json body = Json::parse(req.body, nullptr, false);
  if (body.is_discarded()) throw RequestError{400, "the body is not JSON"};
  if (!body.is_object()) throw RequestError{400, "the body must be a JSON object"};
  return body;
}

int whole_number(const Json& body, const char* field, int lowest, int highest) {
  if (!body.contains(field)) throw RequestError{400, std::string("\"") + field + "\" is missing"};
  const Json& value = body[field];
  if (!value.is_number()) throw RequestError{400, std::string("\"") + field + "\" is not a number"};
  const double number = value.get<double>();
  if (!std::isfinite(number) || number < lowest || number > highest)
    throw RequestError{400, std::string("\"") + field + "\" must lie in " + std::to_string(lowest) + " ... " +
                                std::to_string(highest)};
  return static_cast<int>(std::floor(number));
}

// A replay control's flag or number, when the request gives it.
std::optional<bool> replay_flag(const Json& request, const char* key) {
  if (!request.contains(key)) return std::nullopt;
  if (!request[key].is_boolean())
    throw RequestError{400, std::string("\"") + key + "\" must be true or false"};
  return request[key].get<bool>();
}

std::optional<double> replay_number(const Json& request, const char* key, double min, double max) {
  if (!request.contains(key)) return std::nullopt;
  const Json& value = request[key];
  if (!value.is_number() || !(value.get<double>() >= min && value.get<double>() <= max))
    throw RequestError{400, std::string("\"") + key + "\" must be a number " + json_number(min).dump() +
                                " ... " + json_number(max).dump()};
  return value.get<double>();
}

ReplayControl replay_control(const Json& request) {
  for (const auto& [key, value] : request.items())
    if (key != "play" && key != "speed" && key != "loop" && key != "seek")
      throw RequestError{400, "\"" + key + "\": not a replay control (play, speed, loop, seek)"};
  ReplayControl control;
  control.play = replay_flag(request, "play");
  control.loop = replay_flag(request, "loop");
  control.speed =
      replay_number(request, "speed", feeds::ScriptReplay::kSlowest, feeds::ScriptReplay::kFastest);
  control.seek = replay_number(request, "seek", 0, kLongestWait);
  return control;
}

std::string events_text(const std::vector<SessionEvent>& events) {
  std::string text;
  JsonText out(text);
  out.begin_array();
  for (const SessionEvent& event : events) write_event(out, event);
  out.end_array();
  return text;
}

// A key of a JSON object that names a number: a variable id, a failure key.
std::int64_t numbered_key(const std::string& key, const char* what, std::int64_t lowest,
                          std::int64_t highest) {
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
  if (key.empty() || error != std::errc() || end != key.data() + key.size() || number < lowest ||
      number > highest)
    throw RequestError{400, "\"" + key + "\" is not a " + what + " (a whole number " +
                                std::to_string(lowest) + " ... " + std::to_string(highest) + ")"};
  return number;
}

std::uint32_t variable_id(const std::string& key) {
  return static_cast<std::uint32_t>(numbered_key(key, "variable id", 0, UINT32_MAX));
}

}  // namespace

bool OriginRule::admits(const std::string& origin, const std::string& host_header) const {
  if (std::find(allowed.begin(), allowed.end(), origin) != allowed.end()) return true;
  return same_host_allowed && !host_header.empty() && origin == "http://" + host_header;
}

OriginRule origin_rule(const std::string& bind_address, int port) {
  const std::string suffix = ":" + std::to_string(port);
  OriginRule rule;
  rule.allowed = {"http://localhost" + suffix, "http://127.0.0.1" + suffix, "http://[::1]" + suffix};
  const bool ipv6 = bind_address.find(':') != std::string::npos;
  rule.allowed.push_back("http://" + (ipv6 ? "[" + bind_address + "]" : bind_address) + suffix);
  rule.same_host_allowed = bind_address == "0.0.0.0" || bind_address == "::";
  return rule;
}

void install_api(httplib::Server& server, PanelThread& panel, EventHub& events, const OriginRule& origins) {
  server.set_payload_max_length(kLargestRequestBody);
  server.set_pre_routing_handler([origins](const httplib::Request& req, httplib::Response& res) {
    if (req.has_header("Origin") &&
        !origins.admits(req.get_header_value("Origin"), req.get_header_value("Host"))) {
      send_error(res, 403, "requests from " + req.get_header_value("Origin") + " may not drive this panel");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) return;
    if (res.status == 404)
      send_error(res, 404, "nothing is served at " + req.path);
    else if (res.status == 413)
      send_error(res, 413,
                 "the request body is larger than " + std::to_string(kLargestRequestBody) + " bytes");
    else
      send_error(res, res.status, "the request was refused (status " + std::to_string(res.status) + ")");
  });

  server.Get("/api/session", guarded([&panel](const httplib::Request&, httplib::Response& res) {
               send_json(res, panel.call([](PanelState& state) { return state.session_json(); }));
             }));
  server.Get("/api/state", guarded([&panel](const httplib::Request&, httplib::Response& res) {
               send_json_text(res, panel.call([](PanelState& state) { return state.state_text(); }));
             }));
  server.Post("/api/script", guarded([&panel](const httplib::Request& req, httplib::Response& res) {
                ScriptOutcome outcome =
                    panel.call([text = req.body](PanelState& state) { return state.run_script(text); });
                if (!outcome.error) return send_json_text(res, events_text(outcome.events));
                std::string body;
                JsonText out(body);
                out.begin_object().key("error").string(*outcome.error).key("events");
                body += events_text(outcome.events);
                body += '}';
                send_json_text(res, std::move(body), 400);
              }));
  server.Get("/api/replay", guarded([&panel](const httplib::Request&, httplib::Response& res) {
               send_json(res, panel.call([](PanelState& state) { return state.replay_status(); }));
             }));
  server.Post("/api/replay", guarded([&panel](const httplib::Request& req, httplib::Response& res) {
                send_json(res, panel.call([control = replay_control(parse_body(req))](PanelState& state) {
                  return state.control_replay(control);
                }));
              }));
  server.Post("/api/variables", guarded([&panel](const httplib::Request& req, httplib::Response& res) {
                const Json body = parse_body(req);
                std::vector<std::pair<std::uint32_t, double>> values;
                for (const auto& [key, value] : body.items()) {
                  const std::uint32_t id = variable_id(key);
                  if (!value.is_number())
                    throw RequestError{400, "variable " + key + ": the value is not a number"};
                  values.emplace_back(id, value.get<double>());
                }
                panel.call([values](PanelState& state) { state.set_variables(values); });
                res.status = 204;
              }));
  server.Post("/api/night", guarded([&panel](const httplib::Request& req, httplib::Response& res) {
                const Json body = parse_body(req);
                if (!body.contains("on") || !body["on"].is_boolean())
                  throw RequestError{400, "\"on\" must be true or false"};
                panel.call([on = body["on"].get<bool>()](PanelState& state) { state.set_night(on); });
                res.status = 204;
              }));
  server.Post("/api/failures", guarded([&panel](const httplib::Request& req, httplib::Response& res) {
                const Json body = parse_body(req);
                std::vector<std::pair<std::int32_t, bool>> failed;
                for (const auto& [key, value] : body.items()) {
                  const auto number = numbered_key(key, "failure key", 1, INT32_MAX);
                  if (!value.is_boolean())
                    throw RequestError{400, "failure key " + key + ": expected true (failed) or false"};
                  failed.emplace_back(static_cast<std::int32_t>(number), value.get<bool>());
                }
                panel.call([failed](PanelState& state) { state.set_failures(failed); });
                res.status = 204;
              }));
  server.Post("/api/mouse", guarded([&panel](const httplib::Request& req, httplib::Response& res) {
                const Json body = parse_body(req);
                const int instance = whole_number(body, "instance", 1, std::numeric_limits<int>::max());
                const int x = whole_number(body, "x", -kLargestPixel, kLargestPixel);
                const int y = whole_number(body, "y", -kLargestPixel, kLargestPixel);
                const Json action_field = body.value("action", Json());
                const std::string action = action_field.is_string() ? action_field.get<std::string>() : "";
                MouseAction mouse;
                if (action == "down")
                  mouse = MouseAction::Down;
                else if (action == "up")
                  mouse = MouseAction::Up;
                else if (action == "hover")
                  mouse = MouseAction::Hover;
                else
                  throw RequestError{400, "\"action\" must be \"down\", \"up\" or \"hover\""};
                send_json_text(
                    res, panel.call([=](PanelState& state) { return state.mouse(instance, x, y, mouse); }));
              }));
  server.Get("/api/frame.png", guarded([&panel](const httplib::Request& req, httplib::Response& res) {
               std::optional<int> instance;
               if (req.has_param("instance")) {
                 const std::string text = req.get_param_value("instance");
                 int number = 0;
                 const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
                 if (text.empty() || error != std::errc() || end != text.data() + text.size() || number < 1)
                   throw RequestError{400, "instance=" + text + ": expected an instance number"};
                 instance = number;
               }
               std::string png =
                   panel.call([instance](PanelState& state) { return state.frame_png(instance); });
               res.set_header("Cache-Control", "no-store");
               res.set_content(std::move(png), "image/png");
             }));
  server.Get("/api/events", guarded([&panel, &events](const httplib::Request&, httplib::Response& res) {
               std::shared_ptr<EventHub::Client> client =
                   panel.call([](PanelState& state) { return state.subscribe(); });
               if (client == nullptr) throw RequestError{503, "too many event streams are open"};
               res.set_header("Cache-Control", "no-cache");
               res.set_chunked_content_provider(
                   "text/event-stream",
                   [client, &events](std::size_t, httplib::DataSink& sink) {
                     const std::string text = events.next(*client);
                     if (text.empty()) return false;
                     return sink.write(text.data(), text.size());
                   },
                   [client, &events](bool) { events.unsubscribe(client); });
             }));
  // The page: its embedded files, index.html at /.
  server.Get("/(.*)", [](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1].str().empty() ? "index.html" : req.matches[1].str();
    const EmbeddedAsset* asset = find_embedded_asset(name);
    if (asset == nullptr) {
      send_error(res, 404, "nothing is served at " + req.path);
      return;
    }
    res.set_header("Cache-Control", "no-cache");
    res.set_content(asset->bytes.data(), asset->bytes.size(), std::string(asset->content_type).c_str());
  });
}

}  // namespace panel_host
