// The panel thread: the one thread that calls the modules. It opens the
// session, runs a frame every 1/rate seconds, and between frames carries out
// the work that HTTP handlers post to it, one piece at a time. Handlers never
// wait for it: a piece of work answers its own request from the panel thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <thread>
#include <type_traits>

#include "net/responder.h"
#include "panel_state.h"

namespace panel_host {

// Work posted after the panel thread stopped.
struct PanelStopped : std::runtime_error {
  PanelStopped() : std::runtime_error("the panel is shutting down") {}
};

// The answer to work that threw: a net::HttpError's status and message, 503
// when the panel is shutting down, 500 for anything else.
net::Response failure_response(const std::exception_ptr& failure);

class PanelThread {
 public:
  explicit PanelThread(PanelEvents& events) : events_(events) {}
  ~PanelThread() { stop(); }
  PanelThread(const PanelThread&) = delete;
  PanelThread& operator=(const PanelThread&) = delete;

  // Starts the thread, which opens the session and carries out the script;
  // rethrows what that threw (HostError for bad input).
  void start(const ServeSettings& settings, std::ostream& warnings);
  // Stops a command that is running at its next frame, ends the frames and
  // closes the session on the panel thread (instances killed, modules
  // unloaded); work not yet carried out is answered 503 (or PanelStopped).
  void stop();

  // After start, for any thread: the windows shown and the frame rate.
  const ServedWindows& windows() const { return windows_; }
  double rate() const { return rate_; }

  // Carries out `work(PanelState&)` on the panel thread and answers the
  // request with what it returns: a net::Response, or a net::Subscription
  // to stream. Returns at once.
  template <class Work>
  void answer(net::Responder responder, Work work) {
    const bool posted = post([responder, work = std::move(work)](PanelState* state) mutable {
      if (state == nullptr) {
        responder.send(failure_response(std::make_exception_ptr(PanelStopped())));
        return;
      }
      try {
        deliver(responder, work(*state));
      } catch (...) {
        responder.send(failure_response(std::current_exception()));
      }
    });
    if (!posted) responder.send(failure_response(std::make_exception_ptr(PanelStopped())));
  }

  // Carries out `work` on the panel thread and waits for its result, or
  // rethrows its exception (PanelStopped after stop). For starting and tests:
  // an HTTP handler answers instead.
  template <class Work>
  auto call(Work work) -> std::invoke_result_t<Work, PanelState&> {
    using Result = std::invoke_result_t<Work, PanelState&>;
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> result = promise->get_future();
    const bool posted = post([promise, work = std::move(work)](PanelState* state) mutable {
      try {
        if (state == nullptr) throw PanelStopped();
        if constexpr (std::is_void_v<Result>) {
          work(*state);
          promise->set_value();
        } else {
          promise->set_value(work(*state));
        }
      } catch (...) {
        promise->set_exception(std::current_exception());
      }
    });
    if (!posted) throw PanelStopped();
    return result.get();
  }

  // Sources that set host variables before each frame (also given in the
  // settings, to run from the first frame).
  void add_frame_source(FrameSource source);

 private:
  // A command gets the state, or null when the panel stopped before it ran.
  using Command = std::function<void(PanelState*)>;

  static void deliver(const net::Responder& responder, net::Response response) {
    responder.send(std::move(response));
  }
  static void deliver(const net::Responder& responder, net::Subscription subscription) {
    responder.stream(std::move(subscription));
  }
  // False when the thread takes no more commands.
  bool post(Command command);
  void run(const ServeSettings& settings, std::ostream& warnings, std::promise<void>& opened);

  PanelEvents& events_;
  std::unique_ptr<PanelState> state_;
  ServedWindows windows_;
  double rate_ = 0;
  std::atomic<bool> stop_requested_ = false;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Command> commands_;
  bool accepting_ = false;
  bool stopping_ = false;
};

}  // namespace panel_host
