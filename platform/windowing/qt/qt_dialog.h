// A modal dialog built from a template: controls placed in dialog units of the template's font,
// their clicks sent to the dialog procedure as commands, timers by id, and a drawing surface over
// the controls for the value fields the procedure draws itself.
#pragma once

#include <QDialog>
#include <QImage>

#include <map>

#include "platform/windowing/qt/qt_draw_context.h"
#include "platform/windowing/qt/qt_timers.h"
#include "views/window_host.h"

class QtDialog : public QDialog, public DialogWindow {
 public:
  QtDialog(const DialogTemplate& dialogTemplate, DialogProcedure& procedure, QWidget* parent,
           const QtDrawingResources& resources);

  // onInit, then the modal loop; the result given to end().
  int run();

  void setItemText(int id, std::string_view text) override;
  std::string itemText(int id) override;
  void checkItem(int id, bool checked) override;
  bool itemChecked(int id) override;
  bool itemRect(int id, Rect& out) override;
  Rect windowRect() override;
  void moveTo(int x, int y) override;
  bool setTimer(int id, int milliseconds) override;
  void killTimer(int id) override;
  void postCommand(int id) override;
  void editItem(int id, int maxChars) override;
  void setComboItems(int id, std::span<const char* const> texts) override;
  void selectComboItem(int id, int index) override;
  int comboSelection(int id) override;
  void showItem(int id, bool shown) override;
  void enableItem(int id, bool enabled) override;
  void setCaption(std::string_view text) override;
  void focusItem(int id) override;
  void addListItem(int id, std::string_view text) override;
  void setListItemSelected(int id, int index, bool selected) override;
  bool listItemSelected(int id, int index) override;
  void selectItemRange(int id, int from, int count) override;
  void scrollItemTo(int id, int first) override;
  void end(int result) override;
  DrawPoint cursorPos() override;
  DrawContext* beginDrawing() override;
  void endDrawing() override;

  // For tests: the dialog's controls by id.
  QWidget* control(int id) const;

 protected:
  void timerEvent(QTimerEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void reject() override;  // Escape and the close box send Cancel to the procedure

 private:
  class Surface;
  void build(const DialogTemplate& dialogTemplate);
  void paintSurface(QPainter& onImage);

  DialogProcedure& procedure_;
  const QtDrawingResources& resources_;
  std::map<int, QWidget*> controls_;
  QtTimers timers_{*this};
  Surface* surface_ = nullptr;
  QImage image_;
  QPainter* painter_ = nullptr;
  QtDrawContext dc_;
  int drawDepth_ = 0;
  bool ended_ = false;
};
