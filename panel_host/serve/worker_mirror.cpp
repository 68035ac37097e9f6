/*
 * Keeps a session's recoverable state in a fixed-size block of anonymous shared memory, so that a
 * later worker can take it over. make_shared_mirror maps and builds the block. write_mirror fills
 * the copy that `current` does not name and then publishes it with a release store. read_mirror
 * takes the copy named by an acquire load and turns its fixed arrays back into vectors and
 * strings, and restore_mirrored replays that state into a session. Each list is cut at the
 * mirror's fixed capacity and each text at its buffer size, so long input is truncated rather than
 * rejected.
 */
#include "worker_mirror.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>

#include "session/session.h"

namespace panel_host {
namespace {

// Copies at most Size - 1 bytes and always writes the terminator: for a 4-byte buffer, "abcdef" is
// stored as "abc".
template <std::size_t Size>
void copy_text(char (&to)[Size], const std::string& text) {
  const std::size_t length = std::min(text.size(), Size - 1);
  std::memcpy(to, text.data(), length);
  to[length] = '\0';
}

// strnlen stops at Size, so a buffer with no terminator still yields at most Size characters.
template <std::size_t Size>
std::string read_text(const char (&from)[Size]) {
  return std::string(from, strnlen(from, Size));
}

}  // namespace

// MAP_SHARED with MAP_ANONYMOUS gives pages that processes forked afterwards share. Placement new
// value-initializes the block, so every count and `current` start at zero.
WorkerMirror* make_shared_mirror() {
  void* memory =
      mmap(nullptr, sizeof(WorkerMirror), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  return new (memory) WorkerMirror{};
}

void write_mirror(WorkerMirror& mirror, const Session& session,
                  const std::function<ModuleFileStamp(const std::string& path)>& stamp) {
  // With `current` at 0 this writes copy 1, and with `current` at 1 it writes copy 0, so the copy
  // a reader may be using is left alone.
  const std::uint32_t next = 1 - mirror.current.load(std::memory_order_acquire);
  WorkerMirror::Copy& copy = mirror.copies[next];
  copy.night = session.night() ? 1 : 0;
  copy.failed_count = 0;
  for (const std::int32_t key : session.host().failed_keys()) {
    // Keys beyond kMostFailed are dropped without notice.
    if (copy.failed_count == WorkerMirror::kMostFailed) break;
    copy.failed[copy.failed_count++] = key;
  }
  copy.variable_count = 0;
  // for_each cannot be stopped early, so the bound is checked on each call and any further
  // variables are skipped.
  session.host().variables().for_each([&](std::uint32_t id, double value) {
    if (copy.variable_count < WorkerMirror::kMostVariables)
      copy.variables[copy.variable_count++] = {id, value};
  });
  copy.set_aside_count = 0;
  for (const auto& [path, fault] : session.modules_set_aside()) {
    if (copy.set_aside_count == WorkerMirror::kMostSetAside) break;
    WorkerMirror::Module& module = copy.set_aside[copy.set_aside_count++];
    copy_text(module.path, path);
    // The stem is the file name without its extension: "/x/engine.so" gives "engine".
    copy_text(module.stem, std::filesystem::path(path).stem().string());
    module.call = fault.call();
    module.kind = fault.kind();
    copy_text(module.detail, fault.detail());
    module.stamp = stamp(path);
  }
  // The release store comes after every field is written, so a reader that acquires `current` sees
  // the whole copy. A worker that dies before this point leaves the previous index, and so the
  // previous whole copy, in place.
  mirror.current.store(next, std::memory_order_release);
}

MirroredState read_mirror(const WorkerMirror& mirror) {
  const WorkerMirror::Copy& copy = mirror.copies[mirror.current.load(std::memory_order_acquire)];
  MirroredState state;
  state.night = copy.night != 0;
  // Each count is clamped to its array's size on read, so a stored count larger than the array
  // cannot read past it.
  const std::uint32_t failed = std::min<std::uint32_t>(copy.failed_count, WorkerMirror::kMostFailed);
  state.failed.assign(copy.failed, copy.failed + failed);
  const std::uint32_t variables = std::min<std::uint32_t>(copy.variable_count, WorkerMirror::kMostVariables);
  for (std::uint32_t i = 0; i < variables; ++i)
    state.variables.emplace_back(copy.variables[i].id, copy.variables[i].value);
  const std::uint32_t set_aside = std::min<std::uint32_t>(copy.set_aside_count, WorkerMirror::kMostSetAside);
  for (std::uint32_t i = 0; i < set_aside; ++i) {
    const WorkerMirror::Module& module = copy.set_aside[i];
    state.set_aside.push_back({read_text(module.path), read_text(module.stem), module.call, module.kind,
                               read_text(module.detail), module.stamp.modified, module.stamp.size});
  }
  return state;
}

void restore_mirrored(Session& session, const MirroredState& state) {
  for (const auto& [id, value] : state.variables) session.set_variable(id, value);
  for (const std::int32_t key : state.failed) session.fail(key);
  session.set_night(state.night);
  for (const SetAsideModule& module : state.set_aside)
    session.set_aside_module(module.path, module.stem, module.fault());
}

}  // namespace panel_host
