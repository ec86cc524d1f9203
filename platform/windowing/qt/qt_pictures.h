// The resource pictures as Qt pixmaps, cursors and icons.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>

#include <string_view>

// A null pixmap / the arrow cursor / a null icon when the name is unknown.
QPixmap bitmapPixmap(std::string_view name);
QCursor resourceCursor(std::string_view name);
QIcon resourceIcon(std::string_view name);
