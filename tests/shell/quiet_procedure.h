// A window procedure that does nothing: for tests of the Qt main window on its own, which
// override only the messages they look at.
#pragma once

#include "views/window_host.h"

class QuietProcedure : public WindowProcedure {
 public:
  void onCreate() override {}
  void onPaint(DrawContext&, const Rect&) override {}
  void onTimer(int) override {}
  void onMouse(MouseMessage, int, int) override {}
  void onKeyDown(std::uint16_t, std::uint32_t) override {}
  void onCommand(int) override {}
  void onVScroll(ScrollRequest, int) override {}
  void onMenuClosed() override {}
  void onSysColourChange() override {}
  void onClose() override {}
  void onDestroy() override {}
  void onPostedMessage(std::uint32_t, std::uint32_t, std::int32_t) override {}
};
