// The caption's rate is written with the user's decimal separator. This suite runs under a
// comma locale (de_DE.UTF-8, which the test command generates); where the system has none, it
// is skipped with the reason.
#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <string>

#include "tests/app/app_fixture.h"

namespace {

// The decimal separator of the locale the environment names, or "" where it has none.
std::string UserDecimalSeparator() {
  const locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) return "";
  const std::string separator = nl_langinfo_l(RADIXCHAR, user);
  freelocale(user);
  return separator;
}

class CaptionLocale : public AppFixture {
 protected:
  void SetUp() override {
    const char* all = std::getenv("LC_ALL");
    if (UserDecimalSeparator() != ",") {
      GTEST_SKIP() << "no locale with a decimal comma here (LC_ALL="
                   << (all != nullptr ? all : "unset")
                   << "); scripts/setup.sh generates de_DE.UTF-8";
    }
    InstallRuntime();
    CreateWindow();
    services.tick = 1000;
    frmD3D->FormActivate(frmD3D);
  }
};

TEST_F(CaptionLocale, TheRateIsWrittenWithTheLocalesDecimalComma) {
  FrameCount = 59;
  frmD3D->LastTick = 1000;
  IdleAt(2000);  // the 60th frame, 1000 ms on
  EXPECT_EQ(backend->Caption(), "FPS =  60,00");
  FrameCount = 4;
  frmD3D->LastTick = 3000;
  IdleAt(3016);
  EXPECT_EQ(backend->Caption(), "FPS = 312,50");
}

}  // namespace
