// The loadable library opens, exports its entry point by name, and makes a working root object.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "device/d3d8.h"

namespace {

TEST(SharedLibraryTest, EntryPointCreatesAndReleasesARootObject) {
  void* library = dlopen(D3D8_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto create = reinterpret_cast<Direct3DCreate8Proc>(dlsym(library, "Direct3DCreate8"));
  ASSERT_NE(create, nullptr) << dlerror();

  EXPECT_EQ(create(0), nullptr);
  IDirect3D8* root = create(D3D_SDK_VERSION);
  ASSERT_NE(root, nullptr);
  D3DDISPLAYMODE mode{};
  EXPECT_EQ(root->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), S_OK);
  EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(root->Release(), 0u);
  EXPECT_EQ(dlclose(library), 0);
}

TEST(SharedLibraryTest, ExportsNothingButTheEntryPoint) {
  void* library = dlopen(D3D8_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  EXPECT_EQ(dlsym(library, "_ZN5swd3d10CreateRootEj"), nullptr) << "swd3d::CreateRoot(UINT)";
  dlclose(library);
}

}  // namespace
