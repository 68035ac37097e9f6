// What a supervised serve worker keeps where its supervisor can read it,
// even after the worker died: the call record, the host's state (variables,
// failures, night) and the modules set aside. The supervisor starts the next
// worker from it. Plain data in memory shared between the two processes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/call_record.h"
#include "runtime/gauge_fault.h"

namespace panel_host {

class Session;

// A module set aside by a fault: by its path (or, when the worker died in
// it, by its file name without the extension) and the fault.
struct SetAsideModule {
  std::string path;
  std::string stem;
  CallRecord call;
  FaultKind kind;
  std::string detail;
  // The module file as it was when it faulted (0 and 0: not known): a change
  // since brings it back.
  std::int64_t modified = 0;
  std::uint64_t size = 0;
  GaugeFault fault() const { return GaugeFault(call, kind, detail); }
};

// The file of a module as a worker last loaded it: its modification time
// (in the file clock's ticks) and size.
struct ModuleFileStamp {
  std::int64_t modified = 0;
  std::uint64_t size = 0;
};

// The state a new worker takes over.
struct MirroredState {
  std::vector<std::pair<std::uint32_t, double>> variables;
  std::vector<std::int32_t> failed;
  bool night = false;
  std::vector<SetAsideModule> set_aside;
};

struct WorkerMirror {
  static constexpr std::size_t kMostFailed = 1024;
  static constexpr std::size_t kMostVariables = 65'536;
  static constexpr std::size_t kMostSetAside = 64;
  static constexpr std::size_t kPathSize = 1024;
  static constexpr std::size_t kDetailSize = 256;

  struct Module {
    char path[kPathSize];
    char stem[CallSubject::kNameSize];
    CallRecord call;
    FaultKind kind;
    char detail[kDetailSize];
    ModuleFileStamp stamp;
  };
  struct Variable {
    std::uint32_t id;
    double value;
  };
  // Two copies, written in turn: `current` names the whole one, so that a
  // worker that dies while writing leaves the last whole copy.
  struct Copy {
    std::uint32_t night;
    std::uint32_t failed_count;
    std::int32_t failed[kMostFailed];
    std::uint32_t set_aside_count;
    Module set_aside[kMostSetAside];
    std::uint32_t variable_count;
    Variable variables[kMostVariables];
  };

  std::atomic<std::uint32_t> current;
  std::atomic<std::int32_t> port;      // the port the worker serves on, once it does
  std::atomic<std::uint32_t> restart;  // the worker asks to be replaced (a crash or hang it survived)
  CallRecord call;                     // the worker's call record
  Copy copies[2];
};

// A mirror in memory that processes forked after this share; null when the
// system gives none.
WorkerMirror* make_shared_mirror();

// Writes the session's state into the copy not in use, then makes it current;
// `stamp` tells how a set-aside module's file was when it was loaded.
void write_mirror(WorkerMirror& mirror, const Session& session,
                  const std::function<ModuleFileStamp(const std::string& path)>& stamp);
MirroredState read_mirror(const WorkerMirror& mirror);
// Sets the variables, failures and night, and sets the modules aside.
void restore_mirrored(Session& session, const MirroredState& state);

}  // namespace panel_host
