/*
 * Turns SVG text into ARGB pixels in three stages: ReadElements splits the text into a flat list
 * of elements, ReadShape turns each one after the root into a Shape, and DrawSvgIcon samples those
 * shapes for every pixel. Each stage returns nothing on input it does not know, and DrawSvgIcon
 * passes that on, so a picture is drawn whole or not at all. Shapes stay in the picture's own
 * coordinates; only the sample points are scaled. List order matters, since later shapes lie over
 * earlier ones.
 */
#include "platform/vcl/svg_icon.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <string>

namespace vcl {
namespace {

constexpr int kSamplesPerSide = 4;
// Bounds the work as well as the memory: at most 256 x 256 x 16, or 1,048,576 samples, each tested
// against the shapes.
constexpr int kLargestSide = 256;

struct Point {
  double x = 0;
  double y = 0;
};

// One record for all three kinds; only the fields of its own kind are set, the others stay zero or
// empty. The defaults stand for an absent fill attribute: filled, and black as in SVG.
struct Shape {
  enum class Kind { Rect, Circle, Path } kind = Kind::Rect;
  double x = 0, y = 0, width = 0, height = 0, rx = 0, ry = 0;  // Rect
  double cx = 0, cy = 0, r = 0;                                // Circle
  std::vector<std::vector<Point>> outlines;                    // Path: closed outlines
  std::uint32_t rgb = 0;
  bool filled = true;
};

using Attributes = std::map<std::string, std::string, std::less<>>;

struct Element {
  std::string name;
  Attributes attributes;
};

// The whole text has to be one finite number, apart from blanks around it and a "px" at the end:
// "64px" gives 64, while "50%" and an empty text give nothing.
std::optional<double> Number(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  if (text.ends_with("px")) text.remove_suffix(2);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#rrggbb" or "#rgb"; "none" leaves the shape unfilled.
bool ReadFill(std::string_view text, Shape& shape) {
  if (text == "none") {
    shape.filled = false;
    return true;
  }
  if (text.size() != 4 && text.size() != 7) return false;
  if (text[0] != '#') return false;
  std::uint32_t rgb = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0) return false;
    rgb = (rgb << 4) | static_cast<std::uint32_t>(digit);
    // The short form doubles each digit: "#1af" grows through 0x11 and 0x11AA to 0x11AAFF.
    if (text.size() == 4) rgb = (rgb << 4) | static_cast<std::uint32_t>(digit);
  }
  shape.rgb = rgb;
  return true;
}

// Reads the path data of straight lines: M, L, H, V and Z, absolute and relative.
bool ReadPath(std::string_view data, Shape& shape) {
  std::size_t at = 0;
  auto skipSeparators = [&] {
    while (at < data.size() &&
           (std::isspace(static_cast<unsigned char>(data[at])) || data[at] == ','))
      ++at;
  };
  // Reads one number and moves `at` just past it, leaving `at` on the number's first character if
  // it fails. Parsing stops at the first character that cannot belong to the number, so "10-5"
  // reads as 10 and then -5 without a separator.
  auto number = [&](double& value) {
    skipSeparators();
    const auto [end, error] = std::from_chars(data.data() + at, data.data() + data.size(), value);
    if (error != std::errc() || !std::isfinite(value)) return false;
    at = static_cast<std::size_t>(end - data.data());
    return true;
  };
  char command = 0;
  Point current, start;
  std::vector<Point> outline;
  // Fewer than three points enclose no area, so such an outline is dropped. Clearing happens
  // either way, so the next outline starts empty.
  auto closeOutline = [&] {
    if (outline.size() >= 3) shape.outlines.push_back(outline);
    outline.clear();
  };
  while (true) {
    skipSeparators();
    if (at >= data.size()) break;
    // Without a new letter the last command applies again to the next numbers: "M0 0 10 0 10 10"
    // gives a move to (0,0) and lines to (10,0) and (10,10). Z takes no numbers, so a number after
    // it is refused, as is one before the first command.
    if (std::isalpha(static_cast<unsigned char>(data[at]))) {
      command = data[at++];
      if (command == 'Z' || command == 'z') {
        closeOutline();
        // The pen returns to where the outline began, so a relative command after Z is measured
        // from there.
        current = start;
        continue;
      }
    } else if (command == 0 || command == 'Z' || command == 'z') {
      return false;
    }
    const bool relative = std::islower(static_cast<unsigned char>(command));
    // Starts from the current point because H and V change one coordinate and must keep the other.
    Point next = current;
    switch (std::toupper(static_cast<unsigned char>(command))) {
      case 'M':
      case 'L': {
        double x = 0, y = 0;
        if (!number(x) || !number(y)) return false;
        next = relative ? Point{current.x + x, current.y + y} : Point{x, y};
        break;
      }
      case 'H': {
        double x = 0;
        if (!number(x)) return false;
        next.x = relative ? current.x + x : x;
        break;
      }
      case 'V': {
        double y = 0;
        if (!number(y)) return false;
        next.y = relative ? current.y + y : y;
        break;
      }
      default:
        return false;
    }
    if (command == 'M' || command == 'm') {
      // A move ends the outline before it even without a Z; otherwise the two would be joined into
      // one.
      closeOutline();
      start = next;
      // Coordinates after a move are lines.
      command = command == 'M' ? 'L' : 'l';
    }
    outline.push_back(next);
    current = next;
  }
  closeOutline();  // a fill closes an open outline too
  return true;
}

// The attributes each element may carry; any other is refused.
const std::map<std::string, std::set<std::string, std::less<>>, std::less<>> kKnownAttributes = {
    {"svg", {"xmlns", "version", "width", "height", "viewBox"}},
    {"rect", {"x", "y", "width", "height", "rx", "ry", "fill"}},
    {"circle", {"cx", "cy", "r", "fill"}},
    {"path", {"d", "fill"}},
};

// The elements in document order; nothing where the text is not a plain tree of them.
std::optional<std::vector<Element>> ReadElements(std::string_view text) {
  std::vector<Element> elements;
  std::size_t at = 0;
  // Searching for the next '<' skips the text between tags.
  while ((at = text.find('<', at)) != std::string_view::npos) {
    if (text.substr(at, 4) == "<!--") {
      const std::size_t end = text.find("-->", at);
      if (end == std::string_view::npos) return std::nullopt;
      at = end + 3;
      continue;
    }
    const std::size_t end = text.find('>', at);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view tag = text.substr(at + 1, end - at - 1);
    at = end + 1;
    // Closing tags and the XML declaration are passed over, so the list carries no nesting.
    if (tag.starts_with('?') || tag.starts_with('/')) continue;
    if (tag.starts_with('!')) return std::nullopt;
    // The slash goes before the name is read; otherwise "<rect/>" would be looked up as "rect/".
    if (tag.ends_with('/')) tag.remove_suffix(1);
    Element element;
    std::size_t i = 0;
    while (i < tag.size() && !std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    element.name = std::string(tag.substr(0, i));
    const auto known = kKnownAttributes.find(element.name);
    if (known == kKnownAttributes.end()) return std::nullopt;
    while (true) {
      while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
      if (i >= tag.size()) break;
      const std::size_t equals = tag.find('=', i);
      if (equals == std::string_view::npos || equals + 1 >= tag.size()) return std::nullopt;
      const std::string_view name = tag.substr(i, equals - i);
      const char quote = tag[equals + 1];
      if (quote != '"' && quote != '\'') return std::nullopt;
      const std::size_t close = tag.find(quote, equals + 2);
      if (close == std::string_view::npos) return std::nullopt;
      // Refusing an unknown name here is what makes a stroke or a transform fail the picture
      // instead of being ignored.
      if (!known->second.contains(name)) return std::nullopt;
      element.attributes.emplace(std::string(name),
                                 std::string(tag.substr(equals + 2, close - equals - 2)));
      i = close + 1;
    }
    elements.push_back(std::move(element));
  }
  return elements;
}

// The fallback serves only an absent attribute. One that is present but not a number gives nothing
// even where there is a fallback, so the caller can refuse it.
std::optional<double> Attribute(const Element& element, std::string_view name,
                                std::optional<double> fallback = std::nullopt) {
  const auto found = element.attributes.find(name);
  if (found == element.attributes.end()) return fallback;
  return Number(found->second);
}

std::optional<Shape> ReadShape(const Element& element) {
  Shape shape;
  const auto fill = element.attributes.find("fill");
  if (fill != element.attributes.end() && !ReadFill(fill->second, shape)) return std::nullopt;
  if (element.name == "rect") {
    shape.kind = Shape::Kind::Rect;
    const auto x = Attribute(element, "x", 0.0), y = Attribute(element, "y", 0.0);
    const auto width = Attribute(element, "width"), height = Attribute(element, "height");
    if (!x || !y || !width || !height || *width < 0 || *height < 0) return std::nullopt;
    // Presence is noted apart from the value because a missing radius and an explicit 0 both read
    // as 0, and only the missing one takes over the other's value.
    const bool hasRx = element.attributes.contains("rx");
    const bool hasRy = element.attributes.contains("ry");
    auto rx = Attribute(element, "rx", 0.0), ry = Attribute(element, "ry", 0.0);
    if (!rx || !ry || *rx < 0 || *ry < 0) return std::nullopt;
    // One radius given stands for both; neither is more than half the side.
    if (hasRx && !hasRy) ry = rx;
    if (hasRy && !hasRx) rx = ry;
    shape.x = *x, shape.y = *y, shape.width = *width, shape.height = *height;
    // The cap comes after the copying, so each radius is held to its own side: width 10, height 4
    // and rx 3 alone give rx 3 and ry 2.
    shape.rx = std::min(*rx, *width / 2);
    shape.ry = std::min(*ry, *height / 2);
  } else if (element.name == "circle") {
    shape.kind = Shape::Kind::Circle;
    const auto cx = Attribute(element, "cx", 0.0), cy = Attribute(element, "cy", 0.0);
    const auto r = Attribute(element, "r");
    if (!cx || !cy || !r || *r < 0) return std::nullopt;
    shape.cx = *cx, shape.cy = *cy, shape.r = *r;
  } else {
    // Only a path can get here: ReadElements admits no other names, and DrawSvgIcon refuses an
    // inner svg before calling.
    shape.kind = Shape::Kind::Path;
    const auto data = element.attributes.find("d");
    if (data == element.attributes.end() || !ReadPath(data->second, shape)) return std::nullopt;
  }
  return shape;
}

bool InsideRoundedRect(const Shape& s, double px, double py) {
  // The right and bottom edges are left out, so a point on the border shared by two adjoining
  // rectangles belongs to one of them.
  if (px < s.x || px >= s.x + s.width || py < s.y || py >= s.y + s.height) return false;
  // Square corners end here, which also keeps the divisions below from dividing by zero.
  if (s.rx <= 0 || s.ry <= 0) return true;
  // Clamping finds the nearest point of the inner rectangle that holds the corner centres. With x
  // 0, width 10 and rx 3, px 5 stays 5 and dx is 0, while px 1 gives 3 and dx -2/3; only near a
  // corner are both offsets nonzero. Without the cap on the radii in ReadShape the bounds could
  // cross, which std::clamp does not allow.
  const double cx = std::clamp(px, s.x + s.rx, s.x + s.width - s.rx);
  const double cy = std::clamp(py, s.y + s.ry, s.y + s.height - s.ry);
  const double dx = (px - cx) / s.rx, dy = (py - cy) / s.ry;
  return dx * dx + dy * dy <= 1;
}

// SVG's default fill rule: inside where the outlines wind round the point at all.
bool InsideOutlines(const Shape& s, double px, double py) {
  int winding = 0;
  for (const auto& outline : s.outlines) {
    for (std::size_t i = 0; i < outline.size(); ++i) {
      // The modulo joins the last point to the first, which closes the outline.
      const Point a = outline[i], b = outline[(i + 1) % outline.size()];
      const double side = (b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y);
      // Counts the edges that cross the point's row to its right: +1 for one going down the
      // picture, -1 for one going up. For the edge (4,0) to (4,10), the point (2,5) gives side 20
      // and counts, while (6,5) gives -20 and does not. Taking one end of the edge and not the
      // other counts a corner lying exactly on the row once, and skips level edges.
      if (a.y <= py && b.y > py && side > 0) ++winding;
      if (b.y <= py && a.y > py && side < 0) --winding;
    }
  }
  return winding != 0;
}

bool Covers(const Shape& s, double px, double py) {
  if (!s.filled) return false;
  switch (s.kind) {
    case Shape::Kind::Rect:
      return InsideRoundedRect(s, px, py);
    case Shape::Kind::Circle: {
      const double dx = px - s.cx, dy = py - s.cy;
      return dx * dx + dy * dy <= s.r * s.r;
    }
    case Shape::Kind::Path:
      return InsideOutlines(s, px, py);
  }
  return false;
}

}  // namespace

std::optional<IconImage> DrawSvgIcon(std::string_view svg) {
  const std::optional<std::vector<Element>> elements = ReadElements(svg);
  if (!elements || elements->empty() || elements->front().name != "svg") return std::nullopt;
  const Element& root = elements->front();
  const auto width = Attribute(root, "width"), height = Attribute(root, "height");
  // Whole sides from 1 to 256 only, so the casts to int below lose nothing.
  if (!width || !height || *width < 1 || *height < 1 || *width > kLargestSide ||
      *height > kLargestSide || *width != std::floor(*width) || *height != std::floor(*height))
    return std::nullopt;
  // Without a viewBox one picture unit is one pixel.
  double viewX = 0, viewY = 0, viewWidth = *width, viewHeight = *height;
  if (const auto box = root.attributes.find("viewBox"); box != root.attributes.end()) {
    std::string values = box->second;
    std::replace(values.begin(), values.end(), ',', ' ');
    double parts[4];
    std::string_view rest = values;
    for (double& part : parts) {
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      const std::size_t end = std::min(rest.find(' '), rest.size());
      const auto value = Number(rest.substr(0, end));
      if (!value) return std::nullopt;
      part = *value;
      rest.remove_prefix(end);
    }
    // Only blanks may follow the fourth value: they leave "0" with blanks, which Number accepts,
    // while a fifth value makes "0 5", which it refuses. The view's sides must be positive.
    if (!Number("0" + std::string(rest)) || parts[2] <= 0 || parts[3] <= 0) return std::nullopt;
    viewX = parts[0], viewY = parts[1], viewWidth = parts[2], viewHeight = parts[3];
  }
  std::vector<Shape> shapes;
  for (std::size_t i = 1; i < elements->size(); ++i) {
    if ((*elements)[i].name == "svg") return std::nullopt;
    std::optional<Shape> shape = ReadShape((*elements)[i]);
    if (!shape) return std::nullopt;
    shapes.push_back(std::move(*shape));
  }
  IconImage image;
  image.width = static_cast<int>(*width);
  image.height = static_cast<int>(*height);
  image.argb.resize(static_cast<std::size_t>(image.width) * image.height);
  // Each axis is scaled on its own, so a view of other proportions is stretched to fill the image.
  // A view 32 wide on 64 pixels gives 0.5.
  const double scaleX = viewWidth / image.width, scaleY = viewHeight / image.height;
  constexpr int kSamples = kSamplesPerSide * kSamplesPerSide;
  for (int row = 0; row < image.height; ++row) {
    for (int column = 0; column < image.width; ++column) {
      unsigned covered = 0, red = 0, green = 0, blue = 0;
      for (int sample = 0; sample < kSamples; ++sample) {
        // Samples sit at the centres of a 4 x 4 grid within the pixel, at 0.125, 0.375, 0.625 and
        // 0.875. In column 10 the first is 10.125, which a scale of 0.5 takes to 5.0625 in the
        // picture.
        const double sx = column + (sample % kSamplesPerSide + 0.5) / kSamplesPerSide;
        const double sy = row + (sample / kSamplesPerSide + 0.5) / kSamplesPerSide;
        const double px = viewX + sx * scaleX, py = viewY + sy * scaleY;
        // Opaque fills: the last shape over a sample is the one seen.
        for (auto shape = shapes.rbegin(); shape != shapes.rend(); ++shape) {
          // An unfilled shape covers nothing, so the search goes on to the shapes beneath it.
          if (!Covers(*shape, px, py)) continue;
          ++covered;
          red += (shape->rgb >> 16) & 0xFF;
          green += (shape->rgb >> 8) & 0xFF;
          blue += shape->rgb & 0xFF;
          break;
        }
      }
      std::uint32_t pixel = 0;
      if (covered > 0) {
        // The colour is averaged over the covered samples alone, because alpha is not
        // premultiplied; counting the empty ones would darken the edges. Adding half the divisor
        // rounds to nearest.
        const auto mean = [covered](unsigned sum) { return (sum + covered / 2) / covered; };
        // Coverage becomes alpha, rounded: 8 of 16 samples give (2040 + 8) / 16 = 128, and all 16
        // give 255. A pixel with none stays 0, fully transparent.
        const unsigned alpha = (covered * 255 + kSamples / 2) / kSamples;
        pixel = (alpha << 24) | (mean(red) << 16) | (mean(green) << 8) | mean(blue);
      }
      image.argb[static_cast<std::size_t>(row) * image.width + column] = pixel;
    }
  }
  return image;
}

}  // namespace vcl
