// Devices read LITROOM_THREADS when they are made: this forces it to a count while it lives and
// puts back what was there (or nothing) after.
#pragma once

#include <cstdlib>
#include <string>

namespace test_support {

class ForcedThreadCount {
 public:
  explicit ForcedThreadCount(int threads) {
    const char* before = std::getenv(kVariable);
    had_ = before != nullptr;
    if (had_) saved_ = before;
    setenv(kVariable, std::to_string(threads).c_str(), 1);
  }
  ~ForcedThreadCount() {
    if (had_) {
      setenv(kVariable, saved_.c_str(), 1);
    } else {
      unsetenv(kVariable);
    }
  }
  ForcedThreadCount(const ForcedThreadCount&) = delete;
  ForcedThreadCount& operator=(const ForcedThreadCount&) = delete;

 private:
  static constexpr const char* kVariable = "LITROOM_THREADS";
  bool had_ = false;
  std::string saved_;
};

}  // namespace test_support
