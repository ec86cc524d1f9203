/*
 * Turns Qt's events into calls on a WindowProcedure and carries out the window calls the program
 * makes in return. Drawing goes into backing_, either through onPaint for the parts in
 * invalidRegion_ or at once between beginDrawing and endDrawing, and the Client widget copies that
 * image to the screen. create() must come first, because it makes client_ and scrollBar_; before
 * that, many calls return a default or do nothing. Once destroyWindow has set destroyed_, events
 * still arriving are kept from the procedure. Posted messages are fetched by a timer, and keys
 * pass the accelerator table before they reach onKeyDown.
 */
#include "platform/windowing/qt/qt_main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QLineEdit>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <cstring>

#include "platform/multimedia/multimedia.h"
#include "platform/windowing/posted_message_loop.h"
#include "platform/windowing/qt/qt_dialog.h"
#include "platform/windowing/qt/qt_keys.h"
#include "platform/windowing/qt/qt_pictures.h"
#include "resources/virtual_keys.h"

namespace {

// The class background: the light grey stock brush.
const QColor BACKGROUND(192, 192, 192);

// Clamps instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536.
std::int16_t s16(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

// Right and bottom are exclusive, so they are computed from the size. A QRect at left 10 with
// width 20 gives right 30, while QRect::right() would give 29.
Rect toRect(const QRect& g) { return {s16(g.left()), s16(g.top()), s16(g.left() + g.width()), s16(g.top() + g.height())}; }

// The multimedia timer's millisecond clock.
std::int32_t multimediaMilliseconds() { return static_cast<std::int32_t>(systemMilliseconds()); }

}  // namespace

// The client area: it shows the window's backing image and passes mouse and key input on. It works
// directly on the window's private drawing state, and holds no picture of its own.
class QtMainWindow::Client : public QWidget {
 public:
  explicit Client(QtMainWindow& window) : QWidget(&window), window_(window) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Tells Qt not to clear the widget before a paint, as paintEvent covers the exposed part from
    // the image; clearing first could flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  // Works in two stages: the procedure repaints the invalid region into the image, then the
  // exposed rectangles are copied from image to screen. An expose with nothing invalid therefore
  // never calls onPaint.
  void paintEvent(QPaintEvent* event) override {
    // While a handler draws on the image, the image is shown as it is; what was invalidated is
    // painted once the handler is done.
    if (window_.painter_ == nullptr && window_.backing_.size() != size()) window_.resizeBacking(size());
    if (!window_.destroyed_ && window_.painter_ == nullptr && !window_.invalidRegion_.isEmpty()) {
      // Copied and cleared before the procedure runs, so that an invalidate() made inside onPaint
      // stays recorded for the next paint.
      const QRegion dirty = window_.invalidRegion_;
      window_.invalidRegion_ = QRegion();
      QPainter onImage(&window_.backing_);
      window_.paintClient(onImage, dirty);
    }
    QPainter p(this);
    for (const QRect& r : event->region()) p.drawImage(r, window_.backing_, r);
  }
  void resizeEvent(QResizeEvent*) override {
    // Does nothing while a handler is drawing; endDrawing or a later paint then brings the image
    // to the new size.
    window_.resizeBacking(size());
    update();
  }
  void mousePressEvent(QMouseEvent* e) override {
    send(e->button() == Qt::RightButton ? MouseMessage::RightDown : MouseMessage::LeftDown, e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    send(e->button() == Qt::RightButton ? MouseMessage::RightUp : MouseMessage::LeftUp, e);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    // Only the left button's double click is a message of its own; a right one is a press.
    send(e->button() == Qt::LeftButton ? MouseMessage::LeftDoubleClick : MouseMessage::RightDown, e);
  }
  void mouseMoveEvent(QMouseEvent* e) override { send(MouseMessage::Move, e); }
  // A key event reaches a widget already accepted and nothing here ignores it, so Qt does not
  // offer it again to the parent window, whose keyPressEvent would run key() a second time.
  void keyPressEvent(QKeyEvent* e) override { window_.key(e); }
  void keyReleaseEvent(QKeyEvent* e) override { window_.keyReleaseEvent(e); }

 private:
  void send(MouseMessage m, QMouseEvent* e) {
    if (window_.destroyed_) return;
    // The position is relative to the client widget, rounded to whole pixels.
    const QPoint p = e->position().toPoint();
    window_.procedure_.onMouse(m, p.x(), p.y());
  }
  QtMainWindow& window_;
};

// Only prepares state; the widgets are made in create(), so the procedure is not called from here.
QtMainWindow::QtMainWindow(WindowProcedure& procedure, std::function<bool(int)> commandAvailable)
    : procedure_(procedure),
      menus_(std::move(commandAvailable), [this](int command) {
        if (!destroyed_) procedure_.onCommand(command);
      }),
      clock_(multimediaMilliseconds) {
  // Used where the program's own fonts are not created, as in runEntryBox.
  resources_.fallbackFont = QApplication::font();
  const QPalette palette = QApplication::palette();
  resources_.windowColour = palette.color(QPalette::Base);
  resources_.windowTextColour = palette.color(QPalette::Text);
  dc_ = std::make_unique<QtDrawContext>(resources_);
}

QtMainWindow::~QtMainWindow() {
  // A drawing still open must end here: the members, backing_ among them, are destroyed after this
  // body, and a QPainter may not outlive the image it paints on.
  if (painter_ != nullptr) {
    dc_->end();
    delete painter_;
  }
}

// Builds the menus, client area and scroll bar, and starts the message timer, before it calls
// onCreate, so the procedure can already use the host's calls from there.
void QtMainWindow::create(std::string_view caption, std::string_view menuName, std::string_view iconName) {
  setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
  setWindowIcon(resourceIcon(iconName));
  menus_.buildBar(*menuBar(), menuName);
  menuBar()->installEventFilter(this);
  // The search goes through submenus too, so closing a submenu also reports onMenuClosed. Menus
  // added to the bar later are not connected.
  for (QMenu* menu : menuBar()->findChildren<QMenu*>())
    connect(menu, &QMenu::aboutToHide, this, [this] {
      if (!destroyed_) procedure_.onMenuClosed();
    });

  auto* frame = new QWidget(this);
  auto* layout = new QHBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Made as a child of the window; adding it to the layout below moves it under frame, which owns
  // the layout.
  client_ = new Client(*this);
  scrollBar_ = new QScrollBar(Qt::Vertical, frame);
  scrollBar_->installEventFilter(this);
  layout->addWidget(client_, 1);
  layout->addWidget(scrollBar_);
  setCentralWidget(frame);
  // The scroll bar asks; the program moves the thumb itself (setScrollPos).
  connect(scrollBar_, &QScrollBar::actionTriggered, this, [this](int action) {
    const int keep = scrollBar_->value();
    // Qt has already moved the slider position when this signal comes, but not yet the value.
    // Putting the position back leaves the value as it was when Qt then copies one to the other.
    scrollBar_->setSliderPosition(keep);
    ScrollRequest request;
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub: request = ScrollRequest::LineUp; break;
      case QAbstractSlider::SliderSingleStepAdd: request = ScrollRequest::LineDown; break;
      case QAbstractSlider::SliderPageStepSub: request = ScrollRequest::PageUp; break;
      case QAbstractSlider::SliderPageStepAdd: request = ScrollRequest::PageDown; break;
      case QAbstractSlider::SliderToMinimum: request = ScrollRequest::Top; break;
      case QAbstractSlider::SliderToMaximum: request = ScrollRequest::Bottom; break;
      case QAbstractSlider::SliderMove: request = ScrollRequest::Thumb; break;
      default: return;
    }
    const int position = scrollBar_->sliderPosition();
    // Delivered from the event loop, after the scroll bar has finished its own action. The window
    // may be destroyed in between, hence the test inside.
    QTimer::singleShot(0, this, [this, request, position] {
      if (!destroyed_) procedure_.onVScroll(request, position);
    });
  });
  client_->setFocus();
  // Gives the image a size before onCreate, which may already draw through beginDrawing.
  resizeBacking(client_->size());

  connect(&postedMessages_, &QTimer::timeout, this, [this] { deliverPostedMessages(); });
  // As often as the program's own timer: every wake-up of an idle window costs processor time.
  postedMessages_.start(10);

  procedure_.onCreate();
}

// A second call does nothing. The window is only hidden, not deleted, so callbacks already queued
// still find a valid object and stop at their test of destroyed_.
void QtMainWindow::destroyWindow() {
  if (destroyed_) return;
  procedure_.onDestroy();
  // Set after onDestroy returns, so the procedure can still draw during it: beginDrawing returns
  // null once this is true.
  destroyed_ = true;
  postedMessages_.stop();
  timers_.killAll();
  hide();
}

void QtMainWindow::loadAccelerators(std::string_view name) { accelerators_ = findAccelerators(name); }

QImage QtMainWindow::screenshot() { return grab().toImage(); }

QWidget* QtMainWindow::clientWidget() const { return client_; }

int QtMainWindow::vScrollPosition() const { return scrollBar_ ? scrollBar_->value() : 0; }

Size QtMainWindow::screenSize() {
  if (screenOverride_) return *screenOverride_;
  const QScreen* screen = QGuiApplication::primaryScreen();
  // A fixed size for when Qt reports no primary screen.
  if (screen == nullptr) return {640, 480};
  return {screen->size().width(), screen->size().height()};
}

// The window's rectangle is that of the window itself, menu bar included, without the frame the
// window manager adds: it round-trips through moveWindow exactly, frame or not.
Rect QtMainWindow::windowRect() { return toRect(geometry()); }

Rect QtMainWindow::clientRect() {
  if (client_ == nullptr) return {0, 0, 0, 0};
  return {0, 0, s16(client_->width()), s16(client_->height())};
}

void QtMainWindow::moveWindow(int x, int y, int width, int height) {
  // At least one pixel each way: a width of 0 or less becomes 1.
  setGeometry(x, y, std::max(1, width), std::max(1, height));
}

TextMetrics QtMainWindow::windowFontMetrics() {
  if (fontOverride_) return *fontOverride_;
  const QFontMetrics m(QApplication::font());
  return {m.height(), m.averageCharWidth(), m.leading()};
}

// Replaces the image, keeping the old picture at the top left, and marks the whole area for
// erasing and painting. Growing from 300x200 to 400x300 copies the 300x200 part, fills the rest
// with the background and invalidates all of 400x300. An empty size is ignored and the old image
// stays.
void QtMainWindow::resizeBacking(const QSize& size) {
  if (size.isEmpty() || backing_.size() == size) return;
  if (painter_ != nullptr) return;  // a handler is drawing; the next paint resizes
  QImage fresh(size, QImage::Format_RGB32);
  fresh.fill(BACKGROUND);
  if (!backing_.isNull()) {
    QPainter p(&fresh);
    p.drawImage(0, 0, backing_);
  }
  backing_ = fresh;
  eraseRegion_ = QRegion(0, 0, size.width(), size.height());
  invalidRegion_ = eraseRegion_;
}

// Erases only where an erase was asked for; the rest of the region keeps its old pixels under what
// onPaint draws. The procedure is told the bounding rectangle, but the clip is the exact region:
// with 10x10 squares at (0,0) and (50,50) it gets 0,0,60,60, and drawing between the squares has
// no effect.
void QtMainWindow::paintClient(QPainter& onImage, const QRegion& region) {
  const QRegion erase = eraseRegion_.intersected(region);
  for (const QRect& r : erase) onImage.fillRect(r, BACKGROUND);
  eraseRegion_ -= region;
  onImage.setClipRegion(region);
  // A context of its own, so that the one beginDrawing hands out is not disturbed.
  QtDrawContext dc(resources_);
  dc.begin(&onImage);
  procedure_.onPaint(dc, toRect(region.boundingRect()));
  dc.end();
}

// A null rectangle means the whole client area. This only records the area and asks Qt for a
// paint; onPaint runs later, from paintEvent. Right and bottom are exclusive: left 10 and right 30
// make a width of 20.
void QtMainWindow::invalidate(const Rect* r, bool erase) {
  if (client_ == nullptr) return;
  const QRect area = r ? QRect(r->left, r->top, r->right - r->left, r->bottom - r->top) : client_->rect();
  if (erase) eraseRegion_ += area;
  invalidRegion_ += area;
  client_->update(area);
}

// Calls may nest: the outermost one opens the painter, and inner ones share it and the same
// context. Each call that returned a context needs its endDrawing, or paintEvent goes on holding
// back onPaint. A null result opens nothing, and the caller must not draw.
DrawContext* QtMainWindow::beginDrawing() {
  if (client_ == nullptr || destroyed_) return nullptr;
  if (drawDepth_++ == 0) {
    if (backing_.size() != client_->size()) resizeBacking(client_->size());
    painter_ = new QPainter(&backing_);
    dc_->begin(painter_);
  }
  return dc_.get();
}

void QtMainWindow::endDrawing() {
  // Inner calls only count down; a call without an open drawing is ignored.
  if (drawDepth_ == 0 || --drawDepth_ > 0) return;
  const QRegion drawn = dc_->takeTouched();
  dc_->end();
  delete painter_;
  // Must be null before the resize below, since resizeBacking refuses to replace the image while a
  // painter is set.
  painter_ = nullptr;
  if (client_ == nullptr) return;
  // A resize while the handler drew waited for it.
  if (backing_.size() != client_->size()) resizeBacking(client_->size());
  // Asks for the paint that was held back while the handler drew, then for a copy of what the
  // handler itself drew.
  if (!invalidRegion_.isEmpty()) client_->update(invalidRegion_);
  if (!drawn.isEmpty()) client_->update(drawn);
}

void QtMainWindow::createFonts(std::span<const FontSpec, 4> fontTable) {
  for (std::size_t i = 0; i < 4; ++i) {
    const FontSpec& s = fontTable[i];
    QFont f;
    f.setStyleHint(s.fixedPitch ? QFont::Monospace : QFont::SansSerif);
    f.setFamily(s.fixedPitch ? QStringLiteral("Monospace") : QStringLiteral("Sans Serif"));
    f.setFixedPitch(s.fixedPitch);
    // Qt accepts only pixel sizes above zero, so a height of 0 or less becomes 1.
    f.setPixelSize(std::max(1, s.height));
    f.setWeight(s.weight >= 700 ? QFont::Bold : QFont::Normal);
    // The width asked for is an average character width: stretch the face to it.
    const int natural = QFontMetrics(f).averageCharWidth();
    // The stretch is a percentage of the natural width, kept within the 1 to 4000 Qt allows. A
    // width of 9 asked of a face averaging 6 gives 100 * 9 / 6 = 150. With a width of 0 the face
    // keeps its natural shape.
    if (natural > 0 && s.width > 0) f.setStretch(std::clamp(100 * s.width / natural, 1, 4000));
    resources_.fonts[i] = f;
  }
  resources_.fontsCreated = true;
}

// Clears only the flag; the QFont objects stay in place until createFonts overwrites them.
void QtMainWindow::deleteFonts() { resources_.fontsCreated = false; }

// A handle is the position in the list plus one, which leaves 0 free to mean failure: the first
// bitmap gets 1. Loading the same name twice gives two handles.
BitmapHandle QtMainWindow::loadBitmap(std::string_view name) {
  QPixmap p = bitmapPixmap(name);
  if (p.isNull()) return 0;
  resources_.bitmaps.push_back(p);
  return static_cast<BitmapHandle>(resources_.bitmaps.size());
}

Size QtMainWindow::bitmapSize(BitmapHandle bitmap) {
  // Rejects 0 and handles beyond the list before the handle is turned back into an index; the size
  // is then 0 by 0.
  if (bitmap <= 0 || bitmap > static_cast<int>(resources_.bitmaps.size())) return {0, 0};
  const QPixmap& p = resources_.bitmaps[bitmap - 1];
  return {p.width(), p.height()};
}

bool QtMainWindow::setTimer(int id, int milliseconds) { return timers_.set(id, milliseconds); }

void QtMainWindow::killTimer(int id) { timers_.kill(id); }

void QtMainWindow::timerEvent(QTimerEvent* event) {
  // Translates Qt's timer id into the program's own. Ids timers_ does not know go to the base
  // class, as Qt's widgets may run timers too.
  if (const std::optional<int> id = timers_.idOf(event->timerId())) {
    procedure_.onTimer(*id);
    return;
  }
  QMainWindow::timerEvent(event);
}

DrawPoint QtMainWindow::cursorPos() {
  if (client_ == nullptr) return {0, 0};
  const QPoint p = client_->mapFromGlobal(QCursor::pos());
  return {p.x(), p.y()};
}

void QtMainWindow::setCursorPos(int x, int y) {
  if (client_ != nullptr) QCursor::setPos(client_->mapToGlobal(QPoint(x, y)));
}

DrawPoint QtMainWindow::clientToScreen(DrawPoint p) {
  if (client_ == nullptr) return p;
  const QPoint g = client_->mapToGlobal(QPoint(p.x, p.y));
  return {g.x(), g.y()};
}

// Mouse buttons and modifiers are asked of Qt; other keys come from keysDown_, which changes only
// as key events are handled. A loop waiting for such a key to be released must therefore call
// pumpInput, or it never sees the change. An override replaces all of this.
bool QtMainWindow::keyDown(std::uint16_t key) {
  if (keyOverride_) return keyOverride_(key);
  const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
  if (key == KEY_LBUTTON) return buttons & Qt::LeftButton;
  if (key == KEY_RBUTTON) return buttons & Qt::RightButton;
  const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
  if (key == KEY_SHIFT) return mods & Qt::ShiftModifier;
  if (key == KEY_CONTROL) return mods & Qt::ControlModifier;
  if (key == KEY_ALT) return mods & Qt::AltModifier;
  return keysDown_.count(key) != 0;
}

std::int32_t QtMainWindow::milliseconds() { return clock_(); }

// A handler that waits here for input (a held button) has its drawing shown meanwhile.
void QtMainWindow::pumpInput() {
  if (painter_ != nullptr && client_ != nullptr) {
    const QRegion drawn = dc_->takeTouched();
    if (!drawn.isEmpty()) client_->update(drawn);
  }
  // Handles what is pending, for about 5 ms at most, and does not wait for more. Mouse, timer and
  // command handlers can run inside this call, so the caller's state, even whether the window
  // still exists for the program, may differ afterwards.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

int QtMainWindow::trackPopupMenu(std::string_view menuName, int x, int y) {
  if (client_ == nullptr) return 0;
  const int command = menus_.trackPopup(menuName, client_->mapToGlobal(QPoint(x, y)));
  if (command != 0)
    QTimer::singleShot(0, this, [this, command] {
      if (!destroyed_) procedure_.onCommand(command);
    });
  return command;
}

void QtMainWindow::setScrollRange(int low, int high) {
  if (scrollBar_ == nullptr) return;
  scrollBar_->setRange(low, high);
  scrollBar_->setPageStep(1);
}

void QtMainWindow::showScrollBar(bool shown) {
  if (scrollBar_ != nullptr) scrollBar_->setVisible(shown);
}

// Qt limits the value to the range, so set the range first. Setting it does not raise
// actionTriggered, so the program's own moves do not come back as scroll requests.
void QtMainWindow::setScrollPos(int position) {
  if (scrollBar_ != nullptr) scrollBar_->setValue(position);
}

int QtMainWindow::runDialog(const DialogTemplate& dialogTemplate, DialogProcedure& procedure) {
  QtDialog dialog(dialogTemplate, procedure, this, resources_);
  return dialog.run();
}

namespace {

// The DoubleClickBox: a borderless box with one edit line. Enter commits; Escape does nothing; a
// left click released inside the line marks it, and the next move or re-activation of the box
// commits what was typed.
class EntryBox : public QDialog {
 public:
  EntryBox(QWidget* parent, const QFont& font, const char* text, int maxChars)
      : QDialog(parent, Qt::FramelessWindowHint | Qt::Popup) {
    setModal(true);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("DoubleClickBox"));
    edit_->setFrame(false);
    edit_->setFont(font);
    // Set before the text, which is cut to this length as well.
    edit_->setMaxLength(maxChars);
    edit_->setText(QString::fromLatin1(text));
    edit_->selectAll();
    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::returnPressed, this, [this] { accept(); });
  }
  QString text() const { return edit_->text(); }
  // Takes screen coordinates, as the box is a window of its own, and makes the line fill it.
  void cover(const QRect& screenRect) {
    setGeometry(screenRect);
    edit_->setGeometry(0, 0, screenRect.width(), screenRect.height());
    edit_->setFocus();
  }

 protected:
  void reject() override {}  // there is no cancel
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == edit_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      releasedInside_ = true;
    return QDialog::eventFilter(watched, event);
  }
  bool event(QEvent* event) override {
    if ((event->type() == QEvent::Move || event->type() == QEvent::WindowActivate) && releasedInside_) {
      // Cleared first, so a second move does not queue another commit. accept() waits for the
      // event loop, so the box is not closed in the middle of handling its own event.
      releasedInside_ = false;
      QTimer::singleShot(0, this, [this] { accept(); });
    }
    return QDialog::event(event);
  }

 private:
  QLineEdit* edit_ = nullptr;
  bool releasedInside_ = false;
};

}  // namespace

// The buffer is both input and output: its zero-terminated Latin-1 text fills the line, and the
// edited text replaces it however the box was closed. Blocks until then. A capacity of 0 is turned
// away because capacity - 1 would wrap to a huge number.
void QtMainWindow::runEntryBox(const Rect& over, char* text, std::size_t capacity, int maxChars) {
  if (client_ == nullptr || capacity == 0) return;
  const QFont font = resources_.fontsCreated ? resources_.fonts[1] : resources_.fallbackFont;
  EntryBox box(this, font, text, maxChars);
  const QPoint topLeft = client_->mapToGlobal(QPoint(over.left, over.top));
  // Two pixels taller than the area covered: a rectangle 20 high gives a box 22 high.
  box.cover(QRect(topLeft, QSize(std::max(1, over.right - over.left), std::max(1, over.bottom - over.top + 2))));
  box.exec();
  const QByteArray typed = box.text().toLatin1();
  // Latin-1 takes one byte a character. With a capacity of 8 and 10 characters typed, 7 are copied
  // and the closing zero goes to text[7].
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(typed.size()), capacity - 1);
  std::memcpy(text, typed.constData(), n);
  text[n] = 0;
}

// The position is in client coordinates, as the button is a child of client_. A command can have
// one button at a time; a second request returns false and leaves the first alone.
bool QtMainWindow::createPushButton(int command, std::string_view caption, int x, int y, int width, int height) {
  if (client_ == nullptr || pushButtons_.count(command) != 0) return false;
  auto* button = new QPushButton(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())), client_);
  // A click must not take the focus from the client area, where key presses are turned into
  // commands.
  button->setFocusPolicy(Qt::NoFocus);
  button->setCheckable(false);
  button->setGeometry(x, y, width, height);
  // The pushed-in look of a mode that is on.
  button->setStyleSheet(QStringLiteral("QPushButton[pushed=\"true\"] { background: #a0a0a0; border: 2px inset #808080; }"));
  connect(button, &QPushButton::clicked, this, [this, command] {
    if (!destroyed_) procedure_.onCommand(command);
  });
  button->show();
  pushButtons_[command] = button;
  return true;
}

bool QtMainWindow::destroyPushButton(int command) {
  const auto it = pushButtons_.find(command);
  if (it == pushButtons_.end()) return false;
  it->second->hide();
  // The call may come from this button's own click, through onCommand, so the object has to live
  // until control is back in the event loop. Hiding it first makes it vanish at once.
  it->second->deleteLater();
  pushButtons_.erase(it);
  return true;
}

void QtMainWindow::setPushButtonHighlight(int command, bool pushed) {
  const auto it = pushButtons_.find(command);
  if (it == pushButtons_.end()) return;
  QPushButton* b = it->second;
  // Set again after every click: the click itself has released the button's down look.
  b->setProperty("pushed", pushed);
  b->setDown(pushed);
  // A style sheet rule that depends on a property is not evaluated again when the property
  // changes; taking the style off and putting it on again makes the new look apply.
  b->style()->unpolish(b);
  b->style()->polish(b);
  b->update();
}

void QtMainWindow::enablePushButton(int command, bool enabled) {
  const auto it = pushButtons_.find(command);
  if (it != pushButtons_.end()) it->second->setEnabled(enabled);
}

QPushButton* QtMainWindow::pushButton(int command) const {
  const auto it = pushButtons_.find(command);
  return it == pushButtons_.end() ? nullptr : it->second;
}

void QtMainWindow::closeEvent(QCloseEvent* event) {
  // Closing is the procedure's decision (it may ask, and destroys the window itself).
  event->ignore();
  if (!destroyed_) procedure_.onClose();
}

// Records the key as held, then tries the accelerators, then onKeyDown. An accelerator whose
// command has no menu item is sent, since nothing can gray it. Keys without a virtual key stop
// here and are never recorded.
void QtMainWindow::key(QKeyEvent* event) {
  if (destroyed_) return;
  const VirtualKeyPress press = virtualKeyOf(*event);
  if (press.key == 0) return;
  keysDown_.insert(press.key);
  if (const std::uint16_t command =
          translateAccelerator(accelerators_, press.key, press.shift, press.ctrl, press.alt)) {
    // As with a menu item: a grayed command is not sent. Its key goes on to the keyboard
    // commands, which know it in a view where the command is grayed (R in the editor).
    QAction* item = menus_.item(command);
    if (item == nullptr || item->isEnabled()) {
      procedure_.onCommand(command);
      return;
    }
  }
  procedure_.onKeyDown(press.key, press.keyData);
}

void QtMainWindow::keyPressEvent(QKeyEvent* event) { key(event); }

void QtMainWindow::keyReleaseEvent(QKeyEvent* event) {
  const VirtualKeyPress press = virtualKeyOf(*event);
  // Auto-repeat can produce releases while the key is still held down; counting them would make
  // keyDown report it as up.
  if (!event->isAutoRepeat()) keysDown_.erase(press.key);
}

void QtMainWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange && !destroyed_ && client_ != nullptr) {
    // The stored colours are refreshed before the procedure is told, so what it draws in response
    // uses the new ones.
    const QPalette palette = QApplication::palette();
    resources_.windowColour = palette.color(QPalette::Base);
    resources_.windowTextColour = palette.color(QPalette::Text);
    procedure_.onSysColourChange();
  }
  QMainWindow::changeEvent(event);
}

bool QtMainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Over the menu bar and the scroll bar the mouse is outside the client area.
  if (event->type() == QEvent::MouseMove && !destroyed_ && (watched == menuBar() || watched == scrollBar_))
    procedure_.onMouse(MouseMessage::NonClientMove, 0, 0);
  return QMainWindow::eventFilter(watched, event);
}

void QtMainWindow::deliverPostedMessages() {
  if (destroyed_) return;
  drainPostedMessages([this](const PostedMessage& m) {
    // Tested for each message, because an earlier one in the same batch may have destroyed the
    // window; those after it are dropped.
    if (!destroyed_) procedure_.onPostedMessage(m.message, m.wParam, m.lParam);
  });
}
