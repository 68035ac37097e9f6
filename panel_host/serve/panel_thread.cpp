/*
 * Runs the panel thread. `start` launches it and waits until the PanelState has opened or failed.
 * `post` queues commands under the mutex, and `run` alternates between draining that queue and
 * ticking a frame at the session's rate. `stop` sets the flags that end the loop, and every
 * command still queued is then called with null so that it answers PanelStopped.
 * `failure_response` turns whatever a command threw into an HTTP error.
 */
#include "panel_thread.h"

#include <chrono>

namespace panel_host {

net::Response failure_response(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const net::HttpError& refusal) {
    return net::Response::error(refusal.status, refusal.message);
  } catch (const PanelStopped& stopped) {
    return net::Response::error(503, stopped.what());
  } catch (const SessionStopped& stopped) {
    return net::Response::error(503, stopped.what());
  } catch (const std::exception& fault) {
    return net::Response::error(500, fault.what());
  } catch (...) {
    return net::Response::error(500, "the panel thread failed to answer");
  }
}

void PanelThread::start(const ServeSettings& settings, std::ostream& warnings) {
  std::promise<void> opened;
  std::future<void> ready = opened.get_future();
  // `opened` lives on this stack frame, and `ready.get()` keeps it alive until `run` has set it;
  // `warnings` must outlive the thread, which writes to it whenever a frame fails.
  thread_ = std::thread([this, &settings, &warnings, &opened] { run(settings, warnings, opened); });
  try {
    ready.get();
  } catch (...) {
    // Opening threw, so `run` has already returned; joining here leaves nothing for the
    // destructor's `stop` to join.
    thread_.join();
    throw;
  }
}

void PanelThread::stop() {
  // The atomic is set outside the lock so that the session, given it through
  // `stop_between_frames`, can see it while a command is running.
  stop_requested_ = true;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    accepting_ = false;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool PanelThread::post(Command command) {
  {
    std::lock_guard lock(mutex_);
    // Before the state has opened and after `stop`, nothing is queued, and the caller answers
    // PanelStopped itself.
    if (!accepting_) return false;
    commands_.push_back(std::move(command));
  }
  wake_.notify_all();
  return true;
}

void PanelThread::add_frame_source(FrameSource source) {
  // Goes through `call`, so the source is added on the panel thread and this returns only once it
  // has been.
  call([source = std::move(source)](PanelState& state) { state.add_frame_source(source); });
}

void PanelThread::run(const ServeSettings& settings, std::ostream& warnings, std::promise<void>& opened) {
  try {
    state_ = std::make_unique<PanelState>(settings, events_, warnings);
    state_->session().stop_between_frames(&stop_requested_);
    // Copied out so that `windows()` and `rate()` can be read from any thread.
    windows_ = state_->windows();
    rate_ = state_->session().rate();
    events_.open(windows_.list.size());
  } catch (...) {
    opened.set_exception(std::current_exception());
    return;
  }
  const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / rate_));
  auto next_frame = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(mutex_);
    // Stays false if `stop` ran while the session was opening.
    accepting_ = !stopping_;
  }
  opened.set_value();
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait_until(lock, next_frame, [&] { return stopping_ || !commands_.empty(); });
    while (!commands_.empty() && !stopping_) {
      Command command = std::move(commands_.front());
      commands_.pop_front();
      // Unlocked while the command runs, so handlers can post meanwhile.
      lock.unlock();
      command(state_.get());
      command = nullptr;  // its answer's last copy goes here, on this thread
      lock.lock();
    }
    // A command woke the thread before the frame was due, so it goes back to waiting.
    if (stopping_ || std::chrono::steady_clock::now() < next_frame) continue;
    lock.unlock();
    try {
      state_->tick();
    } catch (const std::exception& error) {
      // A frame that cannot be drawn or sent is told and the panel goes on.
      if (!stop_requested_)
        warnings << "panel-host: serve: frame " << state_->session().frames() << ": " << error.what()
                 << std::endl;
    }
    lock.lock();
    next_frame += period;
    // A panel that fell behind starts afresh rather than racing to catch up.
    const auto now = std::chrono::steady_clock::now();
    // With a 16.7 ms period and a tick that took 50 ms, the next frame is due one period from now
    // rather than three ticks back to back.
    if (next_frame < now) next_frame = now + period;
  }
  // Commands left are answered: the panel has stopped.
  std::deque<Command> left = std::move(commands_);
  commands_.clear();
  lock.unlock();
  for (Command& command : left) command(nullptr);
  left.clear();
  // The state is destroyed here, so the session is closed on the panel thread.
  state_.reset();
}

}  // namespace panel_host
