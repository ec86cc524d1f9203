/*
 * Draws the program's bitmaps, cursors and icon into pixel buffers from small built-in
 * descriptions. Bitmaps and the icon are lists of geometric shapes: start sizes and fills the
 * picture, then paint tests the centre of each pixel against the shapes. Cursors are instead
 * enlarged from character drawings. The icon's shape list also feeds the SVG writer, so both forms
 * follow one description. A loader touches the caller's picture after the name has matched, so an
 * unknown name leaves it as it was.
 */
#include "resources/pictures.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// Colours are ARGB with alpha in the top byte; apart from this one they are fully opaque.
constexpr std::uint32_t TRANSPARENT = 0x00000000;
constexpr std::uint32_t BLACK = 0xFF000000;
constexpr std::uint32_t WHITE = 0xFFFFFFFF;
constexpr std::uint32_t LIGHT_GREY = 0xFFC0C0C0;
constexpr std::uint32_t PRESSED_GREY = 0xFFA8A8A8;
constexpr std::uint32_t DARK_RED = 0xFF800000;
constexpr std::uint32_t RED = 0xFFFF0000;
constexpr std::uint32_t GREEN = 0xFF00A000;
constexpr std::uint32_t BLUE = 0xFF0000C0;
constexpr std::uint32_t ICON_BLUE = 0xFF203070;

struct Point {
  float x, y;
};

// A symbol is a set of filled triangles, boxes and discs, sampled at pixel centres.
enum class ShapeKind { Triangle, Box, Disc };
// The meaning of a and b depends on kind, so shapes are best made with tri, box and disc below. A
// new kind needs a case in both inside and iconSvg.
struct Shape {
  ShapeKind kind;
  Point a, b, c;  // triangle corners; box corners a (top left) and b; disc centre a, radius b.x
};

constexpr Shape tri(Point a, Point b, Point c) { return {ShapeKind::Triangle, a, b, c}; }
// Takes the four edges, not a width and height.
constexpr Shape box(float l, float t, float r, float b) { return {ShapeKind::Box, {l, t}, {r, b}, {}}; }
constexpr Shape disc(float x, float y, float r) { return {ShapeKind::Disc, {x, y}, {r, 0}, {}}; }

// Cross product whose sign tells on which side of the line through a and b the point p lies; it is
// 0 on the line.
float side(Point p, Point a, Point b) { return (p.x - b.x) * (a.y - b.y) - (a.x - b.x) * (p.y - b.y); }

bool inside(const Shape& s, Point p) {
  switch (s.kind) {
    case ShapeKind::Triangle: {
      // A point is inside when the three signs do not conflict, so corners may be given in either
      // turning direction and edges count as inside. For the PLAY triangle, (10.5, 12.5) gives
      // -30, -40 and -50 and is inside; (7.5, 12.5) gives +6 for the first edge but a negative
      // second value and is outside.
      const float d1 = side(p, s.a, s.b), d2 = side(p, s.b, s.c), d3 = side(p, s.c, s.a);
      const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
      const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
      return !(negative && positive);
    }
    case ShapeKind::Box:
      // Right and bottom edges are excluded, so a box from 7 to 17 covers exactly 10 pixels, 7 to
      // 16.
      return p.x >= s.a.x && p.x < s.b.x && p.y >= s.a.y && p.y < s.b.y;
    case ShapeKind::Disc: {
      const float dx = p.x - s.a.x, dy = p.y - s.a.y;
      // Compares squares, which needs no square root.
      return dx * dx + dy * dy <= s.b.x * s.b.x;
    }
  }
  return false;
}

struct Symbol {
  // The stem without _UP or _DN; loadBitmapPicture splits the suffix off.
  const char* name;
  int size;
  std::array<Shape, 2> shapes;
  // Must equal the number of shapes given. An unused slot is an all-zero triangle, for which the
  // sign test accepts every point, so a count one too high would fill the whole face.
  int count;
  std::uint32_t upColour;    // the face at rest
  std::uint32_t downColour;  // the face pressed in (also moved one pixel down and right)
};

// Transport faces come in pairs, _UP at rest and _DN pressed; the arrow bitmaps are directions.
constexpr Symbol symbols[] = {
    {"PLAY", 24, {tri({8, 6}, {8, 18}, {18, 12})}, 1, BLACK, GREEN},
    {"RECORD", 24, {disc(12, 12, 6)}, 1, DARK_RED, RED},
    {"STOP", 24, {box(7, 7, 17, 17)}, 1, BLACK, BLUE},
    {"PAUSE", 24, {box(7, 6, 10, 18), box(14, 6, 17, 18)}, 2, BLACK, BLUE},
    {"REWIND", 24, {tri({12, 6}, {12, 18}, {5, 12}), tri({19, 6}, {19, 18}, {12, 12})}, 2, BLACK, BLUE},
    {"FORWARD", 24, {tri({5, 6}, {5, 18}, {12, 12}), tri({12, 6}, {12, 18}, {19, 12})}, 2, BLACK, BLUE},
};

struct Arrow {
  const char* name;
  int size;
  Shape shape;
};

// The y axis runs downwards, so a tip with a smaller y than the base, such as 3 against 10, points
// up.
constexpr Arrow arrows[] = {
    {"ARROW_UP_BM", 14, tri({2, 10}, {12, 10}, {7, 3})},
    {"ARROW_DN_BM", 14, tri({2, 4}, {12, 4}, {7, 11})},
    {"EDIT_ARROW_UP_BM", 24, tri({5, 16}, {19, 16}, {12, 7})},
    {"EDIT_ARROW_DN_BM", 24, tri({5, 8}, {19, 8}, {12, 17})},
};

// Has to run before paint, which takes its bounds from the picture. It also replaces old pixels
// and clears the hot spot, so a Picture can be reused.
void start(Picture& out, int w, int h, std::uint32_t fill) {
  out.width = w;
  out.height = h;
  out.hotX = out.hotY = 0;
  out.pixels.assign(static_cast<std::size_t>(w) * h, fill);
}

void paint(Picture& out, const Shape* shapes, int count, std::uint32_t colour, float shift) {
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      // Subtracting the shift from the sample point moves the figure right and down. With shift 1,
      // pixel 8 samples 7.5, so the STOP box starts at pixel 8 instead of 7.
      const Point p{x + 0.5f - shift, y + 0.5f - shift};
      for (int i = 0; i < count; ++i)
        if (inside(shapes[i], p)) out.pixels[static_cast<std::size_t>(y) * out.width + x] = colour;
    }
}

// Cursors are drawn at 16 x 16 ('#' black, '.' white, blank transparent) and doubled to 32 x 32.
struct CursorArt {
  const char* name;
  int hotX, hotY;  // in the 16 x 16 drawing
  // Each row needs 16 characters, because loadCursorPicture indexes columns 0 to 15 without
  // checking the length.
  const char* rows[16];
};

constexpr CursorArt cursorArt[] = {
    {"MOVE_CURSOR", 8, 8,
     {"       ..       ",
      "      .##.      ",
      "     .####.     ",
      "    ...##...    ",
      "   .. .##. ..   ",
      "  .#. .##. .#.  ",
      " .##...##...##. ",
      ".##############.",
      ".##############.",
      " .##...##...##. ",
      "  .#. .##. .#.  ",
      "   .. .##. ..   ",
      "    ...##...    ",
      "     .####.     ",
      "      .##.      ",
      "       ..       "}},
    {"POINT_FING", 4, 0,
     {"   ..           ",
      "  .##.          ",
      "  .##.          ",
      "  .##.          ",
      "  .##....       ",
      "  .##.##....    ",
      "  .##.##.##..   ",
      "...##.##.##.#.  ",
      ".##.#.##.##.#.  ",
      ".#.##########.  ",
      ".############.  ",
      " .###########.  ",
      "  .#########.   ",
      "   .#######.    ",
      "   .#######.    ",
      "   .........    "}},
    {"MAGNIFY_GLAS", 6, 6,
     {"    .....       ",
      "  ..#####..     ",
      " .##.....##.    ",
      " .#.......#.    ",
      ".#.........#.   ",
      ".#.........#.   ",
      ".#.........#.   ",
      ".#.........#.   ",
      " .#.......#.    ",
      " .##.....###.   ",
      "  ..#####.###.  ",
      "    ..... .###. ",
      "           .###.",
      "            .##.",
      "             .. ",
      "                "}},
    {"PENCIL", 0, 15,
     {"            ..  ",
      "           .##. ",
      "          .#..#.",
      "         .#..#. ",
      "        .#..#.  ",
      "       .#..#.   ",
      "      .#..#.    ",
      "     .#..#.     ",
      "    .#..#.      ",
      "   .#..#.       ",
      "  .#..#.        ",
      " .##.#.         ",
      " .###.          ",
      ".##..           ",
      ".#.             ",
      "..              "}},
    {"ERASER", 2, 12,
     {"      ........  ",
      "     .########. ",
      "    .#......##. ",
      "   .#......#.#. ",
      "  .#......#..#. ",
      " .#......#..#.  ",
      ".########..#.   ",
      ".#......#.#.    ",
      ".#......##.     ",
      ".########.      ",
      " ........       ",
      "                ",
      "                ",
      "                ",
      "                ",
      "                "}},
};

}  // namespace

// Tries the transport faces, which need a stem and a state, and then the arrows, which match by
// full name.
bool loadBitmapPicture(std::string_view name, Picture& out) {
  for (const Symbol& s : symbols) {
    const std::size_t stem = std::strlen(s.name);
    // Comparing the length first rules out longer names with the same beginning and guarantees
    // that three characters remain for the state: "PLAY_UP" has 4 + 3.
    if (name.size() != stem + 3 || name.substr(0, stem) != s.name) continue;
    const std::string_view state = name.substr(stem);
    if (state == "_UP") {
      start(out, s.size, s.size, LIGHT_GREY);
      paint(out, s.shapes.data(), s.count, s.upColour, 0);
      return true;
    }
    if (state == "_DN") {
      // The darker ground, the other colour and the shift of one pixel together make the face look
      // pushed in.
      start(out, s.size, s.size, PRESSED_GREY);
      paint(out, s.shapes.data(), s.count, s.downColour, 1);
      return true;
    }
  }
  for (const Arrow& a : arrows) {
    if (name != a.name) continue;
    start(out, a.size, a.size, LIGHT_GREY);
    paint(out, &a.shape, 1, BLACK, 0);
    return true;
  }
  return false;
}

bool loadCursorPicture(std::string_view name, Picture& out) {
  for (const CursorArt& art : cursorArt) {
    if (name != art.name) continue;
    start(out, 32, 32, TRANSPARENT);
    // Set after start, which resets the hot spot to 0. Doubling maps it to the top left pixel of
    // its 2 x 2 block: the pencil's (0, 15) becomes (0, 30).
    out.hotX = art.hotX * 2;
    out.hotY = art.hotY * 2;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // Integer division makes one drawn character cover two columns and two rows.
        const char c = art.rows[y / 2][x / 2];
        out.pixels[static_cast<std::size_t>(y) * 32 + x] = c == '#' ? BLACK : c == '.' ? WHITE : TRANSPARENT;
      }
    return true;
  }
  return false;
}

namespace {
// The icon: an eighth note, white on a blue tile.
constexpr Shape ICON_SHAPES[] = {disc(12, 23, 5), box(15, 5, 18, 23), tri({18, 5}, {18, 12}, {25, 14})};
// iconSvg has the same 32 written in its text, so the two must change together.
constexpr int ICON_SIZE = 32;

// Drops the alpha byte, so ICON_BLUE becomes "#203070". The mask limits the result to six digits,
// which with "#" and the end mark fill the 8 bytes exactly.
std::string svgColour(std::uint32_t argb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(argb & 0xFFFFFF));
  return text;
}
// %g leaves out trailing zeros, so 12.0 is written as "12".
std::string svgNumber(float v) {
  char text[16];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}
}  // namespace

bool loadIconPicture(std::string_view name, Picture& out) {
  if (name != "VELMORA") return false;
  start(out, ICON_SIZE, ICON_SIZE, ICON_BLUE);
  paint(out, ICON_SHAPES, static_cast<int>(std::size(ICON_SHAPES)), WHITE, 0);
  return true;
}

// The blue tile is written first because SVG paints later elements over earlier ones.
std::string iconSvg(std::string_view name) {
  if (name != "VELMORA") return {};
  const std::string white = svgColour(WHITE);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">\n";
  svg += "  <rect width=\"32\" height=\"32\" fill=\"" + svgColour(ICON_BLUE) + "\"/>\n";
  for (const Shape& s : ICON_SHAPES) {
    switch (s.kind) {
      case ShapeKind::Disc:
        svg += "  <circle cx=\"" + svgNumber(s.a.x) + "\" cy=\"" + svgNumber(s.a.y) + "\" r=\"" + svgNumber(s.b.x) +
               "\" fill=\"" + white + "\"/>\n";
        break;
      case ShapeKind::Box:
        // SVG wants a width and height, so they are derived from the edges: the note stem from
        // (15, 5) to (18, 23) becomes 3 by 18.
        svg += "  <rect x=\"" + svgNumber(s.a.x) + "\" y=\"" + svgNumber(s.a.y) + "\" width=\"" + svgNumber(s.b.x - s.a.x) +
               "\" height=\"" + svgNumber(s.b.y - s.a.y) + "\" fill=\"" + white + "\"/>\n";
        break;
      case ShapeKind::Triangle:
        svg += "  <polygon points=\"" + svgNumber(s.a.x) + "," + svgNumber(s.a.y) + " " + svgNumber(s.b.x) + "," +
               svgNumber(s.b.y) + " " + svgNumber(s.c.x) + "," + svgNumber(s.c.y) + "\" fill=\"" + white + "\"/>\n";
        break;
    }
  }
  return svg + "</svg>\n";
}
