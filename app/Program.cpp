/*
 * Runs the main form inside an inner block, so the application object is destroyed before the
 * runtime is unloaded.
 */
#include "app/Program.h"

#include "app/Unit1.h"
#include "device/d3d8_runtime.h"

int RunProgram(std::unique_ptr<vcl::Backend> backend) {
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
