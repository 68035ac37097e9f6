/*
 * Turns a binary capture into a text script of "set ID VALUE" and "wait SECONDS" lines. It checks
 * the options and the protocol, reads the whole capture, splits it into records and decodes each
 * one. A record's time comes from its time chunk or from its index and --rate. ScriptBuilder turns
 * each decoded record into script lines, writing only values that changed. Records that fail to
 * decode are skipped and only the first 20 are reported. Nothing is written unless at least one
 * record decodes.
 */
#include "capture_import.h"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "capture_split.h"
#include "common/host_error.h"
#include "platform/input_files.h"
#include "record_decoder.h"
#include "script_number.h"

namespace panel_host::feeds {
namespace {

// Past this many skipped records, only a count is printed.
constexpr std::size_t kWarningsShown = 20;
// Waits are whole microseconds, far finer than any frame, so that they print
// short; each is measured from the clock the script has reached, so the
// rounding never accumulates.
constexpr double kWaitsPerSecond = 1e6;

std::string read_capture(const std::string& path) {
  check_input_file(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw HostError(path + ": cannot be read: " + std::strerror(errno));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw HostError(path + ": cannot be read: " + std::strerror(errno));
  return std::move(bytes).str();
}

// NaN never equals itself, so without this check a NaN that stays NaN would be set again on every
// record.
bool same_value(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

// Keeps the last value written for each position, the clock the waits have reached, and the time
// of the last record.
class ScriptBuilder {
 public:
  explicit ScriptBuilder(std::string& script) : script_(script) {}

  // The record's values at `seconds` after the first record.
  void add(double seconds, const DecodedRecord& record) {
    // The first record writes every value; after that, values are compared by their position in
    // the record.
    bool first = last_.empty();
    if (first) last_.resize(record.values.size());
    for (std::size_t i = 0; i < record.values.size(); ++i) {
      const VariableValue& variable = record.values[i];
      if (!first && same_value(last_[i], variable.value)) continue;
      // Only the first changed value of a record writes a wait; later ones find the clock already
      // there.
      advance_to(seconds);
      fmt::format_to(std::back_inserter(script_), "set {} {}\n", variable.id, script_number(variable.value));
      last_[i] = variable.value;
    }
    end_ = seconds;
  }

  // A last wait, so that the script lasts as long as the capture.
  void finish() { advance_to(end_); }

 private:
  void advance_to(double seconds) {
    // Example: the clock is at 0 and seconds is 0.0333334, so the wait is 0.033333; at 0.0666667
    // the next wait is 0.0333337, rounded to 0.033334, so the clock follows the true time.
    const double wait = std::round((seconds - clock_) * kWaitsPerSecond) / kWaitsPerSecond;
    // A zero or negative gap writes no wait, which also covers time that steps back.
    if (wait <= 0) return;
    fmt::format_to(std::back_inserter(script_), "wait {}\n", script_number(wait));
    clock_ += wait;
  }

  std::string& script_;
  std::vector<double> last_;
  double clock_ = 0;
  double end_ = 0;
};

void write_script(const std::string& script, const ImportOptions& options, std::ostream& script_out) {
  // An empty output or "-" sends the script to the given stream.
  if (options.output.empty() || options.output == "-") {
    script_out << script;
    script_out.flush();
    return;
  }
  std::ofstream out(options.output, std::ios::binary | std::ios::trunc);
  if (!out) throw HostError(options.output + ": cannot be written: " + std::strerror(errno));
  out << script;
  // Closing flushes the file, so the check after it also catches write errors.
  out.close();
  if (!out) throw HostError(options.output + ": cannot be written: " + std::strerror(errno));
}

}  // namespace

int import_capture(const ImportOptions& options, std::ostream& script_out, std::ostream& messages) {
  // NaN and infinity fail isfinite, so only a finite rate above zero passes.
  if (options.rate && !(std::isfinite(*options.rate) && *options.rate > 0))
    throw HostError(fmt::format("--rate {} is not a positive number of records per second", *options.rate));
  const RecordDecoder decoder(read_generic_protocol(options.protocol));
  const GenericProtocol& protocol = decoder.protocol();
  if (protocol.variable_count() == 0)
    throw HostError(options.protocol + ": no chunk has a <variable>, so the capture would set nothing");
  const bool timed = protocol.has_time();
  if (!timed && !options.rate)
    throw HostError(options.protocol +
                    ": no chunk has <variable>time</variable>; give --rate HZ, the records per second");
  if (timed && options.rate)
    messages << "panel-host: --rate: warning: ignored, " << options.protocol << " has a time chunk\n";

  const std::string capture = read_capture(options.capture);
  const std::vector<CaptureRecord> records = split_capture(decoder, capture);

  std::string script =
      fmt::format("# imported by panel-host from {} with {}\n", options.capture, options.protocol);
  ScriptBuilder builder(script);
  DecodedRecord decoded;
  std::size_t skipped = 0;
  std::size_t good = 0;
  double previous_time = 0;
  std::size_t first_index = 0;
  double seconds = 0;
  for (const CaptureRecord& record : records) {
    if (const std::optional<std::string> reason = decoder.decode(record.bytes, decoded)) {
      if (++skipped <= kWarningsShown)
        messages << "panel-host: " << record_place(protocol, options.capture, record)
                 << ": skipped: " << *reason << '\n';
      continue;
    }
    if (timed) {
      const double time = *decoded.time;
      // When time goes back, seconds holds still and previous_time takes the earlier value, so
      // later gaps are measured from it: times 10, 11, 5, 6 give 0, 1, 1, 2 s.
      if (good > 0 && time < previous_time) {
        messages << "panel-host: " << record_place(protocol, options.capture, record)
                 << ": the time goes back from " << script_number(previous_time) << " to "
                 << script_number(time) << " s; no wait\n";
      } else if (good > 0) {
        seconds += time - previous_time;
      }
      previous_time = time;
    } else {
      if (good == 0) first_index = record.index;
      // Records that were skipped still count in the index, so gaps keep their time: at rate 50,
      // with the first good index 3, index 8 lands at 0.1 s.
      seconds = static_cast<double>(record.index - first_index) / *options.rate;
    }
    builder.add(seconds, decoded);
    ++good;
  }
  builder.finish();
  if (skipped > kWarningsShown)
    messages << "panel-host: " << options.capture << ": " << skipped - kWarningsShown
             << " more records skipped, not shown\n";
  // The reported length is the seconds of the last good record.
  messages << fmt::format("panel-host: {}: {} records read, {} skipped; the script lasts {:.3f} s\n",
                          options.capture, records.size(), skipped, seconds);
  // Failing here, before write_script, leaves no script file behind.
  if (good == 0)
    throw HostError(options.capture + ": no record matches " + options.protocol + "; no script written");
  write_script(script, options, script_out);
  return 0;
}

}  // namespace panel_host::feeds
