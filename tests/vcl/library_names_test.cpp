/*
 * Checks how win32::SharedLibraryFileName turns a Windows library name into a shared object's file
 * name: lower case, one ".dll" ending removed, "lib" in front and ".so" behind, or nullopt for a
 * refused name.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "platform/win32/library_loading.h"

namespace {

struct NameCase {
  const char* name;
  std::optional<std::string> file;
};

// GoogleTest finds this overload through the argument's namespace and uses it to show the
// parameter in failure messages.
void PrintTo(const NameCase& c, std::ostream* out) {
  *out << '"' << c.name << "\" -> " << c.file.value_or("refused");
}

class SharedLibraryFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SharedLibraryFileNameTest, MapsPlatformNameToBuildOutput) {
  EXPECT_EQ(win32::SharedLibraryFileName(GetParam().name), GetParam().file);
}

// "dll" has no dot, so it is a plain name and stays; ".dll" has nothing left once the ending is
// off and is refused like the empty name.
INSTANTIATE_TEST_SUITE_P(
    Names, SharedLibraryFileNameTest,
    ::testing::Values(NameCase{"D3d8.dll", "libd3d8.so"}, NameCase{"D3D8.DLL", "libd3d8.so"},
                      NameCase{"d3d8.Dll", "libd3d8.so"}, NameCase{"foo", "libfoo.so"},
                      NameCase{"Foo.Bar", "libfoo.bar.so"},
                      // Only the last ".dll" is the platform suffix.
                      NameCase{"x.dll.dll", "libx.dll.so"}, NameCase{"dll", "libdll.so"},
                      // Anything naming a directory could reach the current one: refused.
                      NameCase{"./D3d8.dll", std::nullopt}, NameCase{"lib/d3d8", std::nullopt},
                      NameCase{"/usr/lib/D3d8.dll", std::nullopt},
                      NameCase{"..\\D3d8.dll", std::nullopt}, NameCase{"", std::nullopt},
                      NameCase{".dll", std::nullopt}));

}  // namespace
