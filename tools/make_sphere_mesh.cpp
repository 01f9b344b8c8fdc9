// Writes data/MeshData.cpp, the stored sphere mesh tables, to the path given or to stdout.
#include <fstream>
#include <iostream>

#include "mesh_source_writer.h"
#include "sphere_mesh_builder.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: make_sphere_mesh [OUTPUT.cpp]\n";
    return 2;
  }
  const SphereMesh mesh = BuildSphereMesh();
  if (argc == 1) {
    WriteMeshSource(std::cout, mesh);
    return std::cout ? 0 : 1;
  }
  std::ofstream file(argv[1]);
  if (!file) {
    std::cerr << "make_sphere_mesh: cannot write " << argv[1] << "\n";
    return 1;
  }
  WriteMeshSource(file, mesh);
  return file ? 0 : 1;
}
