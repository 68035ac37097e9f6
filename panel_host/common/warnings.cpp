/*
 * Collects warnings; when strict, the first one throws. Otherwise a repeat of the same file and
 * message is dropped whatever its line, and each new warning goes to report.
 */
#include "warnings.h"

#include "host_error.h"

namespace panel_host {

std::string warning_text(const Warning& warning) {
  return warning.file + ":" + std::to_string(warning.line) + ": warning: " + warning.message;
}

void Warnings::add(const std::string& file, int line, const std::string& message) {
  if (strict_)
    throw HostError(file + ":" + std::to_string(line) + ": " + message +
                    " (warnings are errors when strict)");
  if (!seen_.emplace(file, message).second) return;
  list_.push_back({file, line, message});
  if (report_) report_(list_.back());
}

}  // namespace panel_host
