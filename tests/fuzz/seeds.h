// The seed corpus: call sequences that start the fuzzer at the program's own frame and at the
// edges of every argument. tests/fuzz/corpus holds them as files (written by
// fuzz_seed_writer); the robustness suite replays them to keep them meaningful.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

struct Seed {
  std::string name;
  std::vector<std::uint8_t> bytes;
  int minDraws;     // draws the sequence must get accepted, to be worth its place
  int minPresents;  // frames it must get shown
  int minPictures;  // shown frames that must hold more than a clear colour
};

std::vector<Seed> Seeds();

}  // namespace fuzz
