#include "platform/vcl/svg_icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

using vcl::DrawSvgIcon;

std::string Picture(int width, int height, const std::string& shapes,
                    const std::string& viewBox = "") {
  return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"" +
         (viewBox.empty() ? "" : " viewBox=\"" + viewBox + "\"") + ">\n" + shapes + "\n</svg>\n";
}

std::uint32_t Pixel(const vcl::IconImage& image, int x, int y) {
  return image.argb[static_cast<std::size_t>(y) * image.width + x];
}

// Each case: a picture, and pixels whose value follows from the shapes' coordinates and the
// 4 x 4 samples a pixel (sample centres at 1/8, 3/8, 5/8, 7/8): a pixel a shape covers by k of
// its 16 samples has alpha round(255 k / 16) and the shape's colour.
struct PixelCase {
  const char* name;
  std::string svg;
  int x;
  int y;
  std::uint32_t argb;
};

void PrintTo(const PixelCase& c, std::ostream* out) {
  *out << c.name;
}

class SvgIconPixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(SvgIconPixels, FollowFromTheShapes) {
  const auto image = DrawSvgIcon(GetParam().svg);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(Pixel(*image, GetParam().x, GetParam().y), GetParam().argb)
      << std::hex << Pixel(*image, GetParam().x, GetParam().y);
}

const std::string kSquare =
    Picture(4, 4, "<rect x=\"1\" y=\"1\" width=\"2\" height=\"2\" fill=\"#ff0000\"/>");
// Left half of pixel 0 of each row: 2 of 4 sample columns.
const std::string kHalf = Picture(2, 1, "<rect width=\"0.5\" height=\"1\" fill=\"#00ff00\"/>");
// Two squares, the later over the earlier.
const std::string kStacked = Picture(3, 1,
                                     "<rect width=\"2\" height=\"1\" fill=\"#0000ff\"/>"
                                     "<rect x=\"1\" width=\"2\" height=\"1\" fill=\"#abc\"/>");
// Half of a pixel's samples under each of two colours: their mean, fully opaque.
const std::string kTwoColours =
    Picture(1, 1,
            "<rect width=\"0.5\" height=\"1\" fill=\"#ff0000\"/>"
            "<rect x=\"0.5\" width=\"0.5\" height=\"1\" fill=\"#0000fe\"/>");
// The triangle below the diagonal of a 1 x 1 pixel: samples with y > x, 6 of 16.
const std::string kTriangle = Picture(1, 1, "<path d=\"M0 0 L0 1 L1 1 Z\" fill=\"#ffffff\"/>");
// The same triangle in relative moves and lines, H and V.
const std::string kRelative = Picture(1, 1, "<path d=\"m0,0 v1 h1 z\" fill=\"#ffffff\"/>");
// An 8 x 8 view drawn at 2 x 2: each pixel stands for 4 x 4 units.
const std::string kScaled =
    Picture(2, 2, "<rect x=\"4\" width=\"4\" height=\"4\" fill=\"#102030\"/>", "0 0 8 8");
// Corners rounded with radius 2 on a 4 x 4 square: a corner pixel keeps the samples within 2 of
// (2, 2), 6 of 16 (worked out by hand); its neighbour loses only the sample at (1.125, 0.125).
const std::string kRounded =
    Picture(4, 4, "<rect width=\"4\" height=\"4\" rx=\"2\" fill=\"#ffffff\"/>");
// A circle of radius 1 round the centre of a 2 x 2 picture covers each pixel's samples within
// distance 1 of the shared corner: 13 of 16 (by hand: every sample but the 3 farthest).
const std::string kCircle = Picture(2, 2, "<circle cx=\"1\" cy=\"1\" r=\"1\" fill=\"#ff8000\"/>");

INSTANTIATE_TEST_SUITE_P(
    Shapes, SvgIconPixels,
    ::testing::Values(PixelCase{"SquareInside", kSquare, 1, 1, 0xFFFF0000},
                      PixelCase{"SquareOutside", kSquare, 0, 0, 0x00000000},
                      PixelCase{"SquareFarCorner", kSquare, 3, 3, 0x00000000},
                      PixelCase{"HalfCovered", kHalf, 0, 0, 0x8000FF00},
                      PixelCase{"HalfCoveredNeighbour", kHalf, 1, 0, 0x00000000},
                      PixelCase{"LaterShapeOnTop", kStacked, 1, 0, 0xFFAABBCC},
                      PixelCase{"EarlierShapeUncovered", kStacked, 0, 0, 0xFF0000FF},
                      PixelCase{"MeanOfTwoColours", kTwoColours, 0, 0, 0xFF80007F},
                      PixelCase{"Triangle", kTriangle, 0, 0, 0x60FFFFFF},
                      PixelCase{"RelativePath", kRelative, 0, 0, 0x60FFFFFF},
                      PixelCase{"ScaledInside", kScaled, 1, 0, 0xFF102030},
                      PixelCase{"ScaledOutside", kScaled, 0, 1, 0x00000000},
                      PixelCase{"RoundedCorner", kRounded, 0, 0, 0x60FFFFFF},
                      PixelCase{"RoundedEdge", kRounded, 1, 0, 0xEFFFFFFF},
                      PixelCase{"CircleQuarter", kCircle, 0, 0, 0xCFFF8000}),
    [](const auto& param) { return std::string(param.param.name); });

// What the icon cannot draw as a renderer of SVG would is refused whole.
struct RefusedCase {
  const char* name;
  std::string svg;
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
  *out << c.name;
}

class SvgIconRefusal : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(SvgIconRefusal, DrawsNothing) {
  EXPECT_FALSE(DrawSvgIcon(GetParam().svg).has_value());
}

const std::string kRect = "<rect width=\"1\" height=\"1\" fill=\"#000000\"/>";

INSTANTIATE_TEST_SUITE_P(
    Pictures, SvgIconRefusal,
    ::testing::Values(
        RefusedCase{"Empty", ""}, RefusedCase{"NoSvgElement", kRect},
        RefusedCase{"NoSize", "<svg xmlns=\"http://www.w3.org/2000/svg\">" + kRect + "</svg>"},
        RefusedCase{"TooLarge", Picture(257, 4, kRect)},
        RefusedCase{"Group", Picture(4, 4, "<g>" + kRect + "</g>")},
        RefusedCase{"Transform",
                    Picture(4, 4, "<rect width=\"1\" height=\"1\" transform=\"scale(2)\"/>")},
        RefusedCase{"Stroke", Picture(4, 4, "<rect width=\"1\" height=\"1\" stroke=\"#000\"/>")},
        RefusedCase{"Opacity", Picture(4, 4, "<circle r=\"1\" opacity=\"0.5\"/>")},
        RefusedCase{"NamedColour", Picture(4, 4, "<rect width=\"1\" height=\"1\" fill=\"red\"/>")},
        RefusedCase{"ShortHexColour",
                    Picture(4, 4, "<rect width=\"1\" height=\"1\" fill=\"#12\"/>")},
        RefusedCase{"Curve", Picture(4, 4, "<path d=\"M0 0 C1 1 2 2 3 0 Z\"/>")},
        RefusedCase{"PathWithoutMove", Picture(4, 4, "<path d=\"1 1 L2 2\"/>")},
        RefusedCase{"BadNumber", Picture(4, 4, "<rect width=\"wide\" height=\"1\"/>")},
        RefusedCase{"NegativeRadius", Picture(4, 4, "<circle r=\"-1\"/>")},
        RefusedCase{"UnquotedAttribute", Picture(4, 4, "<rect width=1 height=\"1\"/>")},
        RefusedCase{"BadViewBox", Picture(4, 4, kRect, "0 0 4")},
        RefusedCase{"Text", Picture(4, 4, "<text>OK</text>")}),
    [](const auto& param) { return std::string(param.param.name); });

// The packaged picture, as the window gets it: its size, and a point well inside each shape
// (worked out from the shapes' coordinates in packaging/litroom.svg) in that shape's colour.
TEST(PackagedIcon, DrawsEveryShapeOfThePicture) {
  const auto icon = DrawSvgIcon(vcl::PackagedIconSvg());
  ASSERT_TRUE(icon.has_value()) << "the packaged picture uses SVG the icon cannot draw";
  ASSERT_EQ(icon->width, 48);
  ASSERT_EQ(icon->height, 48);
  struct Point {
    int x, y;
    std::uint32_t argb;
  };
  const Point points[] = {
      {0, 0, 0x00000000},   {47, 47, 0x00000000}, {3, 24, 0xFF3A3A3A},  {24, 11, 0xFFD8D8D8},
      {10, 24, 0xFFBDBDBD}, {38, 24, 0xFFA8A8A8}, {24, 37, 0xFFE6E6E6}, {20, 20, 0xFF8C8C8C},
      {26, 33, 0xFF2F5FD0}, {17, 31, 0xFFF08A24},
  };
  for (const Point& p : points)
    EXPECT_EQ(Pixel(*icon, p.x, p.y), p.argb)
        << p.x << "," << p.y << ": " << std::hex << Pixel(*icon, p.x, p.y);
  // The rounded square's corner (radius 4 round (6, 6)) is partly clear at pixel 3, 3.
  const std::uint32_t corner = Pixel(*icon, 3, 3);
  EXPECT_GT(corner >> 24, 0u);
  EXPECT_LT(corner >> 24, 255u);
}

}  // namespace
