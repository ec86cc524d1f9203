// The program's bitmaps, cursors and icon, drawn for this program and loaded by name.
//
// A picture is 32-bit ARGB pixels, row by row from the top; fully transparent pixels have alpha
// 0. Pictures are drawn on loading (at window creation), never while painting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Picture {
  int width = 0;
  int height = 0;
  int hotX = 0;  // cursors: the point that is the mouse position
  int hotY = 0;
  std::vector<std::uint32_t> pixels;
};

// Bitmaps: the transport faces "RECORD_UP" .. "FORWARD_DN" and "EDIT_ARROW_UP_BM",
// "EDIT_ARROW_DN_BM" (24 x 24), "ARROW_UP_BM" and "ARROW_DN_BM" (14 x 14). False when unknown.
bool loadBitmapPicture(std::string_view name, Picture& out);
// Cursors: "MOVE_CURSOR", "POINT_FING", "MAGNIFY_GLAS", "PENCIL", "ERASER" (32 x 32).
bool loadCursorPicture(std::string_view name, Picture& out);
// The program icon "VELMORA" (32 x 32).
bool loadIconPicture(std::string_view name, Picture& out);
// The same icon drawn as an SVG document (the shapes it is sampled from); empty when unknown.
std::string iconSvg(std::string_view name);
