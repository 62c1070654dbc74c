#pragma once
// The process runner of Unix backends.
#include "services/process_runner.h"

namespace tafu {

// POSIX processes (posix_spawn), argv[0] looked up in PATH when it has no slash. Each child gets the
// environment of environment_for_programs().
class PosixProcessRunner : public ProcessRunner {
 public:
  Result<std::string> run_captured(const std::vector<std::string>& argv, const std::optional<Json>& input) override;
  Result<int> run_for_status(const std::vector<std::string>& argv, const std::optional<Json>& input) override;
  VoidResult start_detached(const std::vector<std::string>& argv) override;
};

}  // namespace tafu
