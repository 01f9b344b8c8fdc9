// Replays of fuzz inputs through the same call-sequence decoder the fuzzer uses, against the
// software runtime: the committed seed corpus, and every input the fuzzer found a fault with.
// A replay is clean when the runtime kept every interface promise the decoder checks and no
// runtime object outlived its references; under the sanitizer build it must also be free of
// memory errors and undefined behaviour.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/fuzz/call_sequence.h"
#include "tests/fuzz/seeds.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fuzz::Outcome Replay(const std::vector<std::uint8_t>& bytes) {
  return fuzz::RunCallSequence(bytes.data(), bytes.size());
}

// Seeds are only worth their place while they still reach the draws and frames they were
// written for; a change of the decoder's format would quietly turn them into noise.
TEST(SeedCorpus, EverySeedReplaysCleanAndReachesItsFrames) {
  for (const fuzz::Seed& seed : fuzz::Seeds()) {
    const fuzz::Outcome outcome = Replay(seed.bytes);
    EXPECT_TRUE(outcome.Clean()) << seed.name << ": " << fuzz::Describe(outcome);
    EXPECT_GE(outcome.drawsAccepted, seed.minDraws) << seed.name;
    EXPECT_GE(outcome.presentsAccepted, seed.minPresents) << seed.name;
    EXPECT_GE(outcome.framesWithPicture, seed.minPictures) << seed.name;
  }
}

TEST(SeedCorpus, CommittedFilesAreTheCurrentSeeds) {
  std::set<std::string> committed;
  for (const fs::directory_entry& entry : fs::directory_iterator(FUZZ_CORPUS_DIR))
    committed.insert(entry.path().filename().string());
  for (const fuzz::Seed& seed : fuzz::Seeds()) {
    EXPECT_EQ(committed.count(seed.name), 1u) << seed.name << " is not in the corpus";
    EXPECT_EQ(ReadFile(fs::path(FUZZ_CORPUS_DIR) / seed.name), seed.bytes)
        << seed.name << " is stale: rerun fuzz_seed_writer " << FUZZ_CORPUS_DIR;
  }
}

// Inputs of past findings, one file each, named after what they found. So far the only one was
// the decoder's own: a device made with no focus window but a device window.
TEST(FuzzFindings, EveryPastFindingReplaysClean) {
  if (!fs::exists(FUZZ_FINDINGS_DIR)) GTEST_SKIP() << "no findings recorded";
  for (const fs::directory_entry& entry : fs::directory_iterator(FUZZ_FINDINGS_DIR)) {
    const fuzz::Outcome outcome = Replay(ReadFile(entry.path()));
    EXPECT_TRUE(outcome.Clean()) << entry.path().filename() << ": " << fuzz::Describe(outcome);
  }
}

// Inputs that decode past the end of their bytes, or into nothing but the header.
TEST(CallSequenceDecoder, ShortInputsStillReleaseEverything) {
  const std::vector<std::vector<std::uint8_t>> inputs = {
      {}, {0xFF}, {0x80, 0x81, 0x03}, {0, 0, 0, static_cast<std::uint8_t>(fuzz::Op::Lock)}};
  for (const auto& input : inputs) {
    const fuzz::Outcome outcome = Replay(input);
    EXPECT_TRUE(outcome.Clean()) << input.size() << " bytes: " << fuzz::Describe(outcome);
  }
}

}  // namespace
