// The loadable library opens, exports its entry point by name, and makes a working root object.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device/d3d8.h"

namespace {

// The names of the symbols a 64-bit ELF file defines in its dynamic symbol table: what the
// dynamic linker can bind from it, whatever its visibility settings claim.
std::vector<std::string> DefinedDynamicSymbols(const char* path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
  std::vector<std::string> names;
  Elf64_Ehdr header;
  if (bytes.size() < sizeof header) return names;
  std::memcpy(&header, bytes.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
    return names;
  auto section = [&](std::size_t i) {
    Elf64_Shdr s;
    std::memcpy(&s, bytes.data() + header.e_shoff + i * sizeof s, sizeof s);
    return s;
  };
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr symbols = section(i);
    if (symbols.sh_type != SHT_DYNSYM) continue;
    const Elf64_Shdr strings = section(symbols.sh_link);
    for (std::size_t k = 0; k < symbols.sh_size / sizeof(Elf64_Sym); ++k) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, bytes.data() + symbols.sh_offset + k * sizeof symbol, sizeof symbol);
      if (symbol.st_shndx == SHN_UNDEF) continue;  // also skips the null entry
      // Local symbols bind nothing; some linkers (arm64's) list sections' own among them.
      if (ELF64_ST_BIND(symbol.st_info) == STB_LOCAL) continue;
      names.emplace_back(bytes.data() + strings.sh_offset + symbol.st_name);
    }
  }
  return names;
}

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
  EXPECT_EQ(DefinedDynamicSymbols(D3D8_LIBRARY_PATH), std::vector<std::string>{"Direct3DCreate8"});
}

}  // namespace
