#pragma once
// The one place that starts child processes (each backend has its runner). Values reach a child only as JSON on its
// standard input, never through its command line.
#include <optional>
#include <string>
#include <vector>

#include "json.h"
#include "result.h"

namespace tafu {

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Waits for the child; its standard output as UTF-8 (invalid bytes replaced), standard error
  // read and dropped. The error is a start failure.
  virtual Result<std::string> run_captured(const std::vector<std::string>& argv, const std::optional<Json>& input) = 0;
  // Waits for the child and gives its exit status; its output is not read.
  virtual Result<int> run_for_status(const std::vector<std::string>& argv, const std::optional<Json>& input) = 0;
  // Starts the child in a session of its own and returns without waiting; it outlives the host.
  virtual VoidResult start_detached(const std::vector<std::string>& argv) = 0;
};

}  // namespace tafu
