// Program entry: load the Direct3D runtime, create the main window and run the message loop.
#include <cstdio>
#include <string>

#include "app/Unit1.h"
#include "device/d3d8_runtime.h"

int main() {
  std::string error;
  std::unique_ptr<vcl::Backend> backend = vcl::CreateSdlBackend(error);
  if (!backend) {
    std::fprintf(stderr, "Project1: %s\n", error.c_str());
    return 1;
  }
  LoadDirect3DRuntime();
  {
    vcl::TApplication application(std::move(backend));
    application.Initialize();
    application.CreateForm(frmD3D);
    application.Run();
  }
  UnloadDirect3DRuntime();
  return 0;
}
