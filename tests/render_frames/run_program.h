// Runs a program as its own process, from a chosen directory and with chosen environment
// changes, and collects its exit status and both output streams.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tests {

struct ProgramRun {
  int exitCode = -1;  // -1 when it did not exit normally
  int signal = 0;     // the signal that ended it, if one did
  std::string out;
  std::string err;
};

// `environment` sets a variable to a value, or unsets it for std::nullopt.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& directory = ".",
                      const std::map<std::string, std::optional<std::string>>& environment = {});

}  // namespace tests
