// libFuzzer entry: every input is a call sequence against the software runtime. A broken
// interface promise or a runtime object outliving its references is a finding, like a crash.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/call_sequence.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::Outcome outcome = fuzz::RunCallSequence(data, size);
  if (!outcome.Clean()) {
    std::fputs(fuzz::Describe(outcome).c_str(), stderr);
    std::abort();
  }
  return 0;
}
