// Writes data/MeshData.cpp, the stored sphere mesh tables, to the path given or to stdout.
#include <fstream>
#include <iostream>
#include <string_view>

#include "mesh_source_writer.h"
#include "sphere_mesh_builder.h"

namespace {

constexpr const char* kUsage =
    "usage: make_sphere_mesh [--] [OUTPUT.cpp]\n"
    "Writes the stored sphere mesh tables as C++ source to OUTPUT.cpp, or to standard output.\n"
    "  -h, --help  show this text\n";

int Usage(std::ostream& out, int status) {
  out << kUsage;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const char* output = nullptr;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (!optionsEnded && (argument == "-h" || argument == "--help")) {
      return Usage(std::cout, 0);
    }
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }
    // Anything else that looks like an option is one this tool does not know, never a file name:
    // a file named like an option needs "--" before it.
    if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      std::cerr << "make_sphere_mesh: unknown option " << argument << "\n";
      return Usage(std::cerr, 2);
    }
    if (output != nullptr) {
      std::cerr << "make_sphere_mesh: more than one output\n";
      return Usage(std::cerr, 2);
    }
    output = argv[i];
  }
  const SphereMesh mesh = BuildSphereMesh();
  if (output == nullptr) {
    WriteMeshSource(std::cout, mesh);
    return std::cout ? 0 : 1;
  }
  std::ofstream file(output);
  if (!file) {
    std::cerr << "make_sphere_mesh: cannot write " << output << "\n";
    return 1;
  }
  WriteMeshSource(file, mesh);
  return file ? 0 : 1;
}
