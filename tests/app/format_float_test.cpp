// FormatFloat takes any printf pattern with one floating conversion, wherever the conversion
// stands and whatever text surrounds it, and gives an empty text for anything else.
#include <gtest/gtest.h>

#include <string>

#include "platform/vcl/forms.h"

namespace {

struct FormatCase {
  const char* pattern;
  long double value;
  std::string expected;
};

TEST(FormatFloat, FormatsTheOneConversionWhereverItStands) {
  const FormatCase cases[] = {
      {"%6.2f", 60.0L, " 60.00"},
      {"%.1f fps", 12.345L, "12.3 fps"},  // text after the conversion holds an f
      {"fps %.1f", 12.345L, "fps 12.3"},
      {"rate: %5.1f (of a frame)", 2.25L, "rate:   2.2 (of a frame)"},
      {"%.2e", 12345.678L, "1.23e+04"},
      {"%E", 0.5L, "5.000000E-01"},
      {"%g of the frame", 0.25L, "0.25 of the frame"},
      {"%G", 1e-10L, "1E-10"},
      {"%F", static_cast<long double>(__builtin_inf()), "INF"},
      {"100%% = %.0f", 1.0L, "100% = 1"},
      {"%.0f%%", 42.0L, "42%"},
      {"%-8.3f|", 1.5L, "1.500   |"},
      {"%+.1f", 2.0L, "+2.0"},
      {"% .1f", 2.0L, " 2.0"},
      {"%08.2f", -3.5L, "-0003.50"},
      {"%#.0f", 3.0L, "3."},
      {"%.f", 2.5L, "2"},
      {"%lf", 2.5L, "2.500000"},
      {"%Lf", 2.5L, "2.500000"},
      // Longer than any fixed buffer a caption would need: 2^500 has 151 digits.
      {"%.1f", 0x1p500L,
       "3273390607896141870013189696827599152216642046043064789483291368096133796404674554883270092"
       "325904157150886684127560071009217256545885393053328527589376.0"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(vcl::FormatFloat(c.pattern, c.value), c.expected) << c.pattern;
  }
}

TEST(FormatFloat, WideFieldsAreNotCutShort) {
  const std::string wide = vcl::FormatFloat("%300.1f", 1.0L);
  EXPECT_EQ(wide, std::string(297, ' ') + "1.0");
  const std::string precise = vcl::FormatFloat("[%.200f]", 0.5L);
  EXPECT_EQ(precise, "[0." + std::string("5") + std::string(199, '0') + "]");
}

TEST(FormatFloat, RefusesPatternsThatAreNotForOneFloatingValue) {
  const char* const patterns[] = {
      "",     "fps", "%%",  "%d",   "%i",        "%s",     "%n",   "%c",          "%x",    "%p",
      "%",    "%5",  "%.2", "%6.2", "%.1f %.1f", "%f%%%f", "%*f",  "%.*f",        "%*.*f", "%hf",
      "%llf", "%jf", "%zf", "%qf",  "%'.2f",     "%.2q",   "%1$f", "%.1f and %d",
  };
  for (const char* pattern : patterns) {
    EXPECT_EQ(vcl::FormatFloat(pattern, 1.5L), "") << pattern;
  }
  EXPECT_EQ(vcl::FormatFloat(nullptr, 1.5L), "");
}

}  // namespace
