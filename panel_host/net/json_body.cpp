#include "net/json_body.h"

#include <string>

#include "net/http_message.h"

namespace panel_host::net {
namespace {

using Json = nlohmann::json;

// Counts values and depth, and stops the parse at the first one over its
// limit; builds nothing.
class LimitCheck {
 public:
  explicit LimitCheck(const JsonLimits& limits) : limits_(limits) {}

  bool null() { return value(); }
  bool boolean(bool) { return value(); }
  bool number_integer(Json::number_integer_t) { return value(); }
  bool number_unsigned(Json::number_unsigned_t) { return value(); }
  bool number_float(Json::number_float_t, const Json::string_t&) { return value(); }
  bool string(Json::string_t&) { return value(); }
  bool binary(Json::binary_t&) { return value(); }
  bool key(Json::string_t&) { return value(); }
  bool start_object(std::size_t) { return open(); }
  bool start_array(std::size_t) { return open(); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    problem_ = error.what();
    // "[json.exception.parse_error.101] parse error at ...": the reader needs no exception id.
    if (const std::size_t end = problem_.find("] ");
        problem_.starts_with("[json.") && end != std::string::npos)
      problem_.erase(0, end + 2);
    problem_ = "the body is not JSON: " + problem_;
    return false;
  }

  const std::string& problem() const { return problem_; }

 private:
  bool value() {
    if (++values_ <= limits_.most_values) return true;
    problem_ = "the JSON body has more than " + std::to_string(limits_.most_values) + " values";
    return false;
  }
  bool open() {
    if (++depth_ > limits_.most_depth) {
      problem_ = "the JSON body is nested deeper than " + std::to_string(limits_.most_depth) + " levels";
      return false;
    }
    return value();
  }
  bool close() {
    --depth_;
    return true;
  }

  const JsonLimits& limits_;
  std::size_t values_ = 0;
  std::size_t depth_ = 0;
  std::string problem_;
};

}  // namespace

Json parse_json_body(std::string_view body, const JsonLimits& limits) {
  LimitCheck check(limits);
  if (!Json::sax_parse(body.begin(), body.end(), &check)) throw HttpError{400, check.problem()};
  // Within the limits: objects are ordered maps, so building is n log n.
  return Json::parse(body.begin(), body.end());
}

}  // namespace panel_host::net
