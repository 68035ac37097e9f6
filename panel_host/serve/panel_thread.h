// The panel thread: the one thread that calls the modules. It opens the
// session, runs a frame every 1/rate seconds, and between frames carries out
// the commands that HTTP handlers post to it, handing back their results.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <thread>
#include <type_traits>

#include "panel_state.h"

namespace panel_host {

// A command posted after the panel thread stopped.
struct PanelStopped : std::runtime_error {
  PanelStopped() : std::runtime_error("the panel is shutting down") {}
};

class PanelThread {
 public:
  explicit PanelThread(EventHub& events) : events_(events) {}
  ~PanelThread() { stop(); }
  PanelThread(const PanelThread&) = delete;
  PanelThread& operator=(const PanelThread&) = delete;

  // Starts the thread, which opens the session and carries out the script;
  // rethrows what that threw (HostError for bad input).
  void start(const ServeSettings& settings, std::ostream& warnings);
  // Ends the frames and closes the session on the panel thread (instances
  // killed, modules unloaded); commands not yet carried out fail with
  // PanelStopped.
  void stop();

  // Carries out `work` on the panel thread; returns its result or rethrows
  // its exception.
  template <class Work>
  auto call(Work work) -> std::invoke_result_t<Work, PanelState&> {
    using Result = std::invoke_result_t<Work, PanelState&>;
    auto task = std::make_shared<std::packaged_task<Result()>>(
        [this, work = std::move(work)]() mutable { return work(*state_); });
    std::future<Result> result = task->get_future();
    post([task] { (*task)(); });
    try {
      return result.get();
    } catch (const std::future_error&) {
      throw PanelStopped();
    }
  }

  // Sources that set host variables before each frame (also given in the
  // settings, to run from the first frame).
  void add_frame_source(FrameSource source);
  // A `feed` message to every event stream client: {"records_per_second",
  // "age", "skipped", "last_skip"}. Any thread may send it.
  void send_feed_status(const Json& status) { events_.broadcast("feed", status); }

 private:
  void post(std::function<void()> command);
  void run(const ServeSettings& settings, std::ostream& warnings, std::promise<void>& opened);

  EventHub& events_;
  std::unique_ptr<PanelState> state_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> commands_;
  bool accepting_ = false;
  bool stopping_ = false;
};

}  // namespace panel_host
