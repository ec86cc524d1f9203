// The main window's caption: "Velmora - " and the name of the file in use.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The caption never exceeds this many bytes; a longer one is cut (at a whole UTF-8 character).
inline constexpr std::size_t WINDOW_TITLE_MAX = 49;

// Sets the caption to "Velmora - name" and shows it through the active backend.
void setWindowTitle(std::string_view name);
// The caption as last set ("Velmora" before the first setWindowTitle).
const std::string& windowTitle();
