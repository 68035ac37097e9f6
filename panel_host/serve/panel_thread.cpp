#include "panel_thread.h"

#include <chrono>

namespace panel_host {

void PanelThread::start(const ServeSettings& settings, std::ostream& warnings) {
  std::promise<void> opened;
  std::future<void> ready = opened.get_future();
  thread_ = std::thread([this, &settings, &warnings, &opened] { run(settings, warnings, opened); });
  try {
    ready.get();
  } catch (...) {
    thread_.join();
    throw;
  }
}

void PanelThread::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    accepting_ = false;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void PanelThread::post(std::function<void()> command) {
  {
    std::lock_guard lock(mutex_);
    if (!accepting_) throw PanelStopped();
    commands_.push_back(std::move(command));
  }
  wake_.notify_all();
}

void PanelThread::add_frame_source(FrameSource source) {
  call([source = std::move(source)](PanelState& state) { state.add_frame_source(source); });
}

void PanelThread::run(const ServeSettings& settings, std::ostream& warnings, std::promise<void>& opened) {
  try {
    state_ = std::make_unique<PanelState>(settings, events_, warnings);
  } catch (...) {
    opened.set_exception(std::current_exception());
    return;
  }
  const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / state_->session().rate()));
  auto next_frame = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(mutex_);
    accepting_ = !stopping_;
  }
  opened.set_value();
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait_until(lock, next_frame, [&] { return stopping_ || !commands_.empty(); });
    while (!commands_.empty() && !stopping_) {
      std::function<void()> command = std::move(commands_.front());
      commands_.pop_front();
      lock.unlock();
      command();
      lock.lock();
    }
    if (stopping_ || std::chrono::steady_clock::now() < next_frame) continue;
    lock.unlock();
    try {
      state_->tick();
    } catch (const std::exception& error) {
      // A frame that cannot be drawn or sent is told and the panel goes on.
      warnings << "panel-host: serve: frame " << state_->session().frames() << ": " << error.what()
               << std::endl;
    }
    lock.lock();
    next_frame += period;
    // A panel that fell behind starts afresh rather than racing to catch up.
    const auto now = std::chrono::steady_clock::now();
    if (next_frame < now) next_frame = now + period;
  }
  // Commands left answer PanelStopped (their promises are broken).
  commands_.clear();
  lock.unlock();
  state_.reset();
}

}  // namespace panel_host
