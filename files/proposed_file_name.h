// The name the save dialog proposes for a pattern or a track: the first 8 characters of its
// name, each that is not a letter or a digit replaced by "_" (" PATTERN  " proposes "_PATTERN").
// The dialog adds the extension of its file type.
#pragma once

#include <string>
#include <string_view>

// `name` is a record's name field: 10 characters, or fewer when a zero ends it.
std::string proposedFileName(std::string_view name);
