// Program entry: the real windowing backend, then the program's run (Program.h).
#include <cstdio>
#include <string>

#include "app/Program.h"

int main() {
  std::string error;
  std::unique_ptr<vcl::Backend> backend = vcl::CreateSdlBackend(error);
  if (!backend) {
    std::fprintf(stderr, "Project1: %s\n", error.c_str());
    return 1;
  }
  return RunProgram(std::move(backend));
}
