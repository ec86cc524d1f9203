// "Quantize Settings" (DIALOG_QUANT_SET): the quantize method, the strength and the swing factor
// of every quantize run to come. Each change takes effect at once; OK and Escape only close the
// dialog, nothing is undone, and no track is quantized again.
#pragma once

#include <string>

#include "views/dialog_support.h"
#include "views/window_host.h"

inline constexpr int QUANT_TIGHT_ITEM = 512;
inline constexpr int QUANT_SMART_ITEM = 513;
inline constexpr int QUANT_STRENGTH_ITEM = 510;
inline constexpr int QUANT_SWING_ITEM = 511;

class QuantizeSettingsDialog : public DialogProcedure {
 public:
  explicit QuantizeSettingsDialog(WindowHost& host) : host_(host) {}
  void onInit(DialogWindow& dialog) override;
  void onCommand(DialogWindow& dialog, int id) override;
  void onTimer(DialogWindow& dialog, int id) override;
  void onMouse(DialogWindow& dialog, MouseMessage message, int x, int y) override;
  void onPaint(DialogWindow& dialog, DrawContext& dc) override;

 private:
  WindowHost& host_;
  DialogValueFields values_;
};

// The fields' texts: the strength in percent, the swing factor as ten times its value.
std::string strengthText(int strength);
std::string swingText(int swing);

void runQuantizeSettings(WindowHost& host);
