// Writes the seed corpus into the directory given, one file per seed.
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/fuzz/seeds.h"

// Returns 2 for a wrong argument count and 1 at the first seed that fails, leaving earlier files
// in place. The directory must already exist.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIRECTORY\n", argv[0]);
    return 2;
  }
  for (const fuzz::Seed& seed : fuzz::Seeds()) {
    const std::string path = std::string(argv[1]) + "/" + seed.name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(seed.bytes.data()),
              static_cast<std::streamsize>(seed.bytes.size()));
    // A failed open also puts the stream in a failed state, so one test covers both steps.
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s: %zu bytes\n", path.c_str(), seed.bytes.size());
  }
  return 0;
}
