/*
 * Turns a dialog template into Qt widgets and connects them to a DialogProcedure, which decides
 * what the dialog does. The constructor builds the controls; run() then calls onInit and enters
 * the modal loop, which lasts until the procedure calls end(). Clicks, timers and mouse events go
 * to the procedure, and it reaches the controls back through their ids. Its own drawing goes into
 * one image, either from onPaint or between beginDrawing and endDrawing, and a transparent widget
 * on top of the controls copies that image to the screen.
 */
#include "platform/windowing/qt/qt_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimer>

#include <vector>

// Covers the whole dialog as its topmost child. A parent's own painting would lie beneath its
// child controls, so the value fields need a widget above them.
class QtDialog::Surface : public QWidget {
 public:
  explicit Surface(QtDialog& dialog) : QWidget(&dialog), dialog_(dialog) {
    // Lets clicks through to the controls underneath; otherwise this widget would take them all.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    {
      // The inner scope ends this painter before the image is copied to the screen. The image is
      // not cleared first, so earlier drawing stays until it is painted over.
      QPainter onImage(&dialog_.image_);
      dialog_.paintSurface(onImage);
    }
    QPainter p(this);
    p.drawImage(0, 0, dialog_.image_);
  }

 private:
  QtDialog& dialog_;
};

namespace {

QString qs(const char* text) { return QString::fromUtf8(text); }

// Buttons other than the right one count as the left.
MouseMessage pressMessage(Qt::MouseButton b) {
  return b == Qt::RightButton ? MouseMessage::RightDown : MouseMessage::LeftDown;
}

}  // namespace

// The procedure and the resources are held by reference and must outlive the dialog. The template
// is only read while building.
QtDialog::QtDialog(const DialogTemplate& dialogTemplate, DialogProcedure& procedure, QWidget* parent,
                   const QtDrawingResources& resources)
    : QDialog(parent), procedure_(procedure), resources_(resources), dc_(resources) {
  build(dialogTemplate);
}

void QtDialog::build(const DialogTemplate& t) {
  setWindowTitle(qs(t.caption));
  QFont font = this->font();
  font.setPointSize(t.pointSize);
  setFont(font);
  const QFontMetrics m(font);
  const int baseX = m.averageCharWidth();
  const int baseY = m.height();
  // A dialog unit is a quarter of the average character width across and an eighth of the font
  // height down, rounded toward zero. With a width of 7, x = 50 gives 350 / 4 = 87 pixels; with a
  // height of 16, y = 14 gives 28.
  const auto px = [&](int x) { return x * baseX / 4; };
  const auto py = [&](int y) { return y * baseY / 8; };

  struct Group {
    QRect area;
    QButtonGroup* buttons;
  };
  std::vector<Group> groups;
  // The group boxes are collected in a pass of their own, so that a radio button listed before its
  // box still finds it.
  for (const DialogControl& c : t.controls)
    if (c.kind == ControlKind::GroupBox) {
      // The controls are all direct children of the dialog, so Qt's exclusion by parent would join
      // all the radio buttons into one set. A button group for each box keeps the sets apart.
      auto* buttons = new QButtonGroup(this);
      groups.push_back({QRect(px(c.x), py(c.y), px(c.cx), py(c.cy)), buttons});
    }
  QButtonGroup* looseRadios = nullptr;

  for (const DialogControl& c : t.controls) {
    const QRect area(px(c.x), py(c.y), px(c.cx), py(c.cy));
    QWidget* w = nullptr;
    // Copied so that the handlers capture the number itself and not a reference into the template.
    const int id = c.id;
    switch (c.kind) {
      case ControlKind::PushButton:
      case ControlKind::DefaultPushButton: {
        auto* b = new QPushButton(qs(c.text), this);
        b->setDefault(c.kind == ControlKind::DefaultPushButton);
        // Qt would otherwise make a focused push button the default, and Enter would press it
        // instead of the template's default button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, id] { procedure_.onCommand(*this, id); });
        w = b;
        break;
      }
      case ControlKind::Text:
      case ControlKind::CentredText:
      case ControlKind::RightText: {
        auto* l = new QLabel(qs(c.text), this);
        l->setAlignment(c.kind == ControlKind::Text ? Qt::AlignLeft : c.kind == ControlKind::RightText ? Qt::AlignRight : Qt::AlignHCenter);
        w = l;
        break;
      }
      case ControlKind::Edit:
        w = new QLineEdit(qs(c.text), this);
        break;
      case ControlKind::MultiLineEdit: {
        auto* e = new QPlainTextEdit(qs(c.text), this);
        e->setTabChangesFocus(true);
        w = e;
        break;
      }
      case ControlKind::CheckBox: {
        auto* b = new QCheckBox(qs(c.text), this);
        // clicked comes from the user, not from setChecked, so checkItem sends no command back to
        // the procedure.
        connect(b, &QCheckBox::clicked, this, [this, id] { procedure_.onCommand(*this, id); });
        w = b;
        break;
      }
      case ControlKind::RadioButton: {
        auto* b = new QRadioButton(qs(c.text), this);
        QButtonGroup* group = nullptr;
        // Membership goes by position: the box must contain the button's centre. Where boxes
        // overlap, the last one in the template wins.
        for (const Group& g : groups)
          if (g.area.contains(area.center())) group = g.buttons;
        if (group == nullptr) {
          // Radio buttons outside every box share one group, made when the first is met.
          if (looseRadios == nullptr) looseRadios = new QButtonGroup(this);
          group = looseRadios;
        }
        group->addButton(b);
        connect(b, &QRadioButton::clicked, this, [this, id] { procedure_.onCommand(*this, id); });
        w = b;
        break;
      }
      case ControlKind::GroupBox:
        w = new QGroupBox(qs(c.text), this);
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Puts the box behind its siblings, so that it does not cover the controls inside it.
        w->lower();
        break;
      case ControlKind::ListBox: {
        auto* l = new QListWidget(this);
        l->setSelectionMode(QAbstractItemView::MultiSelection);
        w = l;
        break;
      }
      case ControlKind::ComboBox: {
        auto* c = new QComboBox(this);
        // activated reports the user's choices only, not the changes made by selectComboItem.
        connect(c, &QComboBox::activated, this, [this, id] { procedure_.onCommand(*this, id); });
        w = c;
        break;
      }
      case ControlKind::ValueFrame: {
        auto* f = new QFrame(this);
        f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The value field drawn over it takes the mouse through the dialog.
        f->setAttribute(Qt::WA_TransparentForMouseEvents);
        w = f;
        break;
      }
    }
    w->setGeometry(area);
    // Controls with id 0 cannot be reached later. A repeated id refers to the last control that
    // has it.
    if (id != 0) controls_[id] = w;
  }
  setFixedSize(px(t.cx), py(t.cy));
  // The size is fixed just above, so the image never needs to be resized. It starts transparent to
  // let the controls show through.
  image_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
  image_.fill(Qt::transparent);
  surface_ = new Surface(*this);
  surface_->setGeometry(rect());
  surface_->raise();
}

int QtDialog::run() {
  procedure_.onInit(*this);
  // onInit may already have called end(); entering the modal loop then would show a dialog that is
  // over.
  if (ended_) return result();
  return exec();
}

// Dispatches on the widget's actual class. An unknown id gives a null widget, for which every cast
// fails, so nothing happens; combo and list boxes are ignored too.
void QtDialog::setItemText(int id, std::string_view text) {
  QWidget* w = control(id);
  const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (auto* l = qobject_cast<QLabel*>(w)) l->setText(q);
  else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(q);
  else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(q);
  else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(q);
  else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setPlainText(q);
}

std::string QtDialog::itemText(int id) {
  QWidget* w = control(id);
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText().toStdString();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText().toStdString();
  // An unknown id, a group box or a list box has no text to give here.
  return {};
}

void QtDialog::editItem(int id, int maxChars) {
  if (auto* e = qobject_cast<QLineEdit*>(control(id))) {
    e->setMaxLength(maxChars);
    e->selectAll();
    e->setFocus();
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(control(id))) {
    // A multi-line edit has no length limit of its own: what goes beyond is cut as it is typed.
    QObject::disconnect(p, &QPlainTextEdit::textChanged, this, nullptr);
    // Measures in QString's UTF-16 units. The blocker keeps setPlainText from emitting textChanged
    // and calling this again, and the cursor is moved because replacing the text puts it at the
    // start.
    const auto limit = [p, maxChars] {
      const QString text = p->toPlainText();
      if (text.size() <= maxChars) return;
      const QSignalBlocker quiet(p);
      p->setPlainText(text.left(maxChars));
      p->moveCursor(QTextCursor::End);
    };
    // Text already in the field is cut at once, without waiting for an edit.
    limit();
    connect(p, &QPlainTextEdit::textChanged, this, limit);
    p->selectAll();
    p->setFocus();
  }
}

void QtDialog::setComboItems(int id, std::span<const char* const> texts) {
  auto* c = qobject_cast<QComboBox*>(control(id));
  if (c == nullptr) return;
  const QSignalBlocker quiet(c);
  c->clear();
  for (const char* t : texts) c->addItem(qs(t));
  // Adding to an empty combo box selects its first item; this goes back to no selection.
  c->setCurrentIndex(-1);
}

void QtDialog::selectComboItem(int id, int index) {
  auto* c = qobject_cast<QComboBox*>(control(id));
  if (c == nullptr) return;
  const QSignalBlocker quiet(c);
  // An index out of range clears the selection: with 3 items, both 3 and -1 give -1.
  c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}

int QtDialog::comboSelection(int id) {
  auto* c = qobject_cast<QComboBox*>(control(id));
  return c == nullptr ? -1 : c->currentIndex();
}

void QtDialog::showItem(int id, bool shown) {
  if (QWidget* w = control(id)) w->setVisible(shown);
}

void QtDialog::enableItem(int id, bool enabled) {
  if (QWidget* w = control(id)) w->setEnabled(enabled);
}

void QtDialog::setCaption(std::string_view text) {
  setWindowTitle(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void QtDialog::focusItem(int id) {
  if (QWidget* w = control(id)) w->setFocus();
}

void QtDialog::addListItem(int id, std::string_view text) {
  if (auto* l = qobject_cast<QListWidget*>(control(id)))
    l->addItem(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void QtDialog::setListItemSelected(int id, int index, bool selected) {
  // item() returns null for an index out of range, which is then ignored.
  if (auto* l = qobject_cast<QListWidget*>(control(id)))
    if (QListWidgetItem* item = l->item(index)) item->setSelected(selected);
}

bool QtDialog::listItemSelected(int id, int index) {
  if (auto* l = qobject_cast<QListWidget*>(control(id)))
    if (QListWidgetItem* item = l->item(index)) return item->isSelected();
  return false;
}

void QtDialog::selectItemRange(int id, int from, int count) {
  if (auto* e = qobject_cast<QLineEdit*>(control(id))) {
    e->setSelection(from, count);
    e->setFocus();
  }
}

void QtDialog::scrollItemTo(int id, int first) {
  auto* e = qobject_cast<QLineEdit*>(control(id));
  if (e == nullptr) return;
  // A line edit scrolls only as it paints, just far enough to show its cursor: painted with the
  // cursor at the end and then at `first`, `first` becomes its first character shown. The
  // selection put back leaves the cursor at its end, which the next paint keeps in view.
  const int start = e->selectionStart();
  const int length = static_cast<int>(e->selectedText().size());
  QImage scratch(e->size(), QImage::Format_ARGB32_Premultiplied);
  e->setCursorPosition(static_cast<int>(e->text().size()));
  e->render(&scratch);
  e->setCursorPosition(first);
  e->render(&scratch);
  // selectionStart gives -1 when nothing was selected; the cursor then stays at `first`.
  if (start >= 0) e->setSelection(start, length);
  e->render(&scratch);
}

void QtDialog::checkItem(int id, bool on) {
  if (auto* b = qobject_cast<QAbstractButton*>(control(id))) b->setChecked(on);
}

bool QtDialog::itemChecked(int id) {
  auto* b = qobject_cast<QAbstractButton*>(control(id));
  return b != nullptr && b->isChecked();
}

bool QtDialog::itemRect(int id, Rect& out) {
  QWidget* w = control(id);
  if (w == nullptr) return false;
  const QRect g = w->geometry();
  // Right and bottom lie one past the last pixel: left 10 and width 50 give right 60, where
  // QRect::right() would say 59.
  out = {static_cast<std::int16_t>(g.left()), static_cast<std::int16_t>(g.top()),
         static_cast<std::int16_t>(g.left() + g.width()), static_cast<std::int16_t>(g.top() + g.height())};
  return true;
}

Rect QtDialog::windowRect() {
  // The frame is included and the position is on the screen, which matches what move() takes.
  const QRect g = frameGeometry();
  return {static_cast<std::int16_t>(g.left()), static_cast<std::int16_t>(g.top()),
          static_cast<std::int16_t>(g.left() + g.width()), static_cast<std::int16_t>(g.top() + g.height())};
}

void QtDialog::moveTo(int x, int y) { move(x, y); }

bool QtDialog::setTimer(int id, int milliseconds) { return timers_.set(id, milliseconds); }

void QtDialog::killTimer(int id) { timers_.kill(id); }

void QtDialog::postCommand(int id) {
  // Runs once control is back in the event loop, after the current handler has returned. The
  // dialog may have ended by then, hence the check; if it was destroyed, Qt drops the call.
  QTimer::singleShot(0, this, [this, id] {
    if (!ended_) procedure_.onCommand(*this, id);
  });
}

void QtDialog::end(int result) {
  if (ended_) return;
  // Set before onDestroy, so that an end() called from there returns at once. The timers stop
  // first too, so none fires into a procedure that has been told to finish.
  ended_ = true;
  timers_.killAll();
  procedure_.onDestroy(*this);
  setResult(result);
  done(result);
}

DrawPoint QtDialog::cursorPos() {
  const QPoint p = mapFromGlobal(QCursor::pos());
  return {p.x(), p.y()};
}

DrawContext* QtDialog::beginDrawing() {
  // Calls may nest: only the outermost one creates the painter, and the inner ones draw with the
  // same context and its current settings.
  if (drawDepth_++ == 0 && painter_ == nullptr) {
    painter_ = new QPainter(&image_);
    dc_.begin(painter_);
  }
  return &dc_;
}

void QtDialog::endDrawing() {
  // Only the call matching the outermost beginDrawing goes on; one without a beginDrawing is
  // ignored. The context lets go of the painter before it is deleted, and the update brings the
  // image to the screen.
  if (drawDepth_ == 0 || --drawDepth_ > 0) return;
  dc_.end();
  delete painter_;
  painter_ = nullptr;
  surface_->update();
}

void QtDialog::paintSurface(QPainter& onImage) {
  // A context of its own leaves the settings of dc_ untouched.
  QtDrawContext dc(resources_);
  dc.begin(&onImage);
  procedure_.onPaint(*this, dc);
  dc.end();
}

QWidget* QtDialog::control(int id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

void QtDialog::timerEvent(QTimerEvent* event) {
  // Qt's timer ids are translated back to the procedure's; timers not set through setTimer go to
  // the base class.
  if (const std::optional<int> id = timers_.idOf(event->timerId())) {
    procedure_.onTimer(*this, *id);
    return;
  }
  QDialog::timerEvent(event);
}

void QtDialog::mousePressEvent(QMouseEvent* event) {
  procedure_.onMouse(*this, pressMessage(event->button()), event->position().toPoint().x(),
                     event->position().toPoint().y());
}

void QtDialog::mouseReleaseEvent(QMouseEvent* event) {
  const MouseMessage m = event->button() == Qt::RightButton ? MouseMessage::RightUp : MouseMessage::LeftUp;
  procedure_.onMouse(*this, m, event->position().toPoint().x(), event->position().toPoint().y());
}

void QtDialog::mouseDoubleClickEvent(QMouseEvent* event) {
  // A second press counts as a press for the held flags of the value fields.
  mousePressEvent(event);
}

// The base class is not called, so the dialog stays open unless the procedure answers with end().
void QtDialog::reject() { procedure_.onCommand(*this, DIALOG_CANCEL); }
