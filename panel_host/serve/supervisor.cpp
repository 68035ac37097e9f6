/*
 * Runs serve as a supervisor process that forks a worker and starts a new one when the worker dies
 * or asks to be replaced. Both share a WorkerMirror made before the first fork. The worker records
 * its port, state, restart request and current call there, and the supervisor reads them after the
 * worker ends to restore the next worker and name a gauge that crashed. SIGINT, SIGTERM and
 * SIGCHLD are blocked in the supervisor and taken with sigwaitinfo, so stop requests are forwarded
 * to the worker and waited on in order.
 */
#include "supervisor.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <string>

#include "platform/call_guard.h"
#include "worker_mirror.h"

namespace panel_host {
namespace {

// At most this many restarts in this long: a worker that cannot stay up is
// not started for ever.
constexpr std::size_t kMostRestarts = 5;
// Example: workers ending at 0, 10, 20, 30 and 40 s are restarted. A sixth end at 50 s makes six
// inside the window and ends the supervisor. At 61 s the one at 0 s would have dropped out.
constexpr std::chrono::seconds kRestartWindow{60};

sigset_t supervisor_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGCHLD);
  return signals;
}

// Shell convention: a death by signal maps to 128 plus the signal number, and any other status
// maps to 70.
int exit_status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 70;
}

std::string how_it_ended(int status) {
  if (WIFSIGNALED(status)) return gauge_platform::signal_name(WTERMSIG(status));
  return "exit status " + std::to_string(exit_status(status));
}

// Waits for the worker to end; a stop signal goes on to it first. Returns
// its wait status, and whether the supervisor was told to stop.
std::pair<int, bool> wait_for(pid_t worker, const sigset_t& signals) {
  bool stopping = false;
  for (;;) {
    siginfo_t info{};
    // Blocks until one of the blocked signals arrives; SIGCHLD wakes it when the worker ends.
    const int signal = sigwaitinfo(&signals, &info);
    if (signal == SIGINT || signal == SIGTERM) {
      stopping = true;
      kill(worker, signal);
    }
    int status = 0;
    // Before a stop, waitpid does not block, so a SIGCHLD that is not the worker's end just loops.
    // After a stop has been forwarded, it waits for the worker to end.
    if (waitpid(worker, &status, stopping ? 0 : WNOHANG) == worker) return {status, stopping};
  }
}

}  // namespace

int serve_supervised(ServerSettings settings, std::ostream& out, std::ostream& messages) {
  WorkerMirror* mirror = make_shared_mirror();
  // Without a shared mirror there is nothing to restart from, so serve runs in this process.
  if (mirror == nullptr) return serve_until_stopped(settings, out, messages);
  // Every worker answers to the same token.
  settings.token = settled_token(settings);
  const sigset_t signals = supervisor_signals();
  // Blocked before any fork, so each worker starts with them held and none arrives unhandled
  // between fork and sigwaitinfo.
  sigprocmask(SIG_BLOCK, &signals, nullptr);

  MirroredState state;
  std::deque<std::chrono::steady_clock::time_point> restarts;
  for (bool first = true;; first = false) {
    // Flushed before fork so buffered output is not written a second time by the child.
    out.flush();
    messages.flush();
    const auto started = std::chrono::steady_clock::now();
    const pid_t worker = fork();
    if (worker < 0) {
      if (first) return serve_until_stopped(settings, out, messages);
      messages << "panel-host: serve: a new worker could not be started" << std::endl;
      return 70;
    }
    if (worker == 0) {
      // The worker: serve as ever, into the mirror; it ends with its supervisor.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() == 1) std::_Exit(70);
      sigset_t child = signals;
      sigdelset(&child, SIGINT);
      sigdelset(&child, SIGTERM);
      // Of the three, only SIGCHLD is unblocked in the worker.
      sigprocmask(SIG_UNBLOCK, &child, nullptr);
      ServerSettings mine = settings;
      mine.panel.mirror = mirror;
      // The worker starts from the state read from the previous worker's mirror; the first starts
      // from an empty one. Later workers also reuse the port the mirror recorded.
      mine.panel.restored = std::move(state);
      mine.announce = first;
      mine.panel.playback.carry_on_record = !first;
      if (!first) mine.port = mirror->port.load();
      return serve_until_stopped(mine, out, messages);
    }
    const auto [status, stopping] = wait_for(worker, signals);
    // exchange clears the request so it does not carry over to the next worker.
    const bool asked = mirror->restart.exchange(0) != 0;
    // A stop, or a normal exit without a replacement request, ends the supervisor with the
    // worker's status. Only deaths by signal and asked-for replacements go on to a restart.
    if (stopping || (WIFEXITED(status) && !asked)) return exit_status(status);
    if (mirror->port.load() <= 0) return exit_status(status);  // it never served

    state = read_mirror(*mirror);
    if (!asked) {
      const CallRecord& call = mirror->call;
      // A call that is active and not back in the host means the worker died inside a gauge's
      // code. That module is set aside for the next worker.
      if (call.clock.active != 0 && call.clock.in_host == 0) {
        SetAsideModule died{"", call.subject.module, call, FaultKind::Crashed, how_it_ended(status)};
        messages << "panel-host: serve: " << died.fault().what() << "; the worker process ended with it"
                 << std::endl;
        state.set_aside.push_back(std::move(died));
      } else {
        messages << "panel-host: serve: the worker process ended (" << how_it_ended(status)
                 << ") outside any gauge's call" << std::endl;
      }
    }
    const auto now = std::chrono::steady_clock::now();
    restarts.push_back(now);
    while (!restarts.empty() && now - restarts.front() > kRestartWindow) restarts.pop_front();
    if (restarts.size() > kMostRestarts) {
      messages << "panel-host: serve: the worker was restarted " << kMostRestarts << " times in "
               << kRestartWindow.count() << " s; giving up" << std::endl;
      return 70;
    }
    messages << "panel-host: serve: starting a new worker (the last ran "
             << std::chrono::duration_cast<std::chrono::seconds>(now - started).count() << " s)" << std::endl;
  }
}

}  // namespace panel_host
