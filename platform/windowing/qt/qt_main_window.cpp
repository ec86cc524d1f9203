#include "platform/windowing/qt/qt_main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

#include "platform/multimedia/multimedia.h"
#include "platform/windowing/posted_message_loop.h"
#include "platform/windowing/qt/qt_dialog.h"
#include "platform/windowing/qt/qt_keys.h"
#include "platform/windowing/qt/qt_pictures.h"
#include "resources/virtual_keys.h"

namespace {

// The class background: the light grey stock brush.
const QColor BACKGROUND(192, 192, 192);

std::int16_t s16(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

Rect toRect(const QRect& g) { return {s16(g.left()), s16(g.top()), s16(g.left() + g.width()), s16(g.top() + g.height())}; }

// The multimedia timer's millisecond clock.
std::int32_t multimediaMilliseconds() { return static_cast<std::int32_t>(systemMilliseconds()); }

}  // namespace

class QtMainWindow::Client : public QWidget {
 public:
  explicit Client(QtMainWindow& window) : QWidget(&window), window_(window) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (window_.painter_ != nullptr) {
      // A handler is drawing on the image: show it as it is and paint the rest afterwards.
      window_.pendingPaint_ += event->region();
    } else if (window_.backing_.size() != size()) {
      window_.resizeBacking(size());
    }
    if (!window_.destroyed_ && window_.painter_ == nullptr) {
      QPainter onImage(&window_.backing_);
      window_.paintClient(onImage, event->region());
    }
    QPainter p(this);
    p.drawImage(0, 0, window_.backing_);
  }
  void resizeEvent(QResizeEvent*) override {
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
  void keyPressEvent(QKeyEvent* e) override { window_.key(e); }
  void keyReleaseEvent(QKeyEvent* e) override { window_.keyReleaseEvent(e); }

 private:
  void send(MouseMessage m, QMouseEvent* e) {
    if (window_.destroyed_) return;
    const QPoint p = e->position().toPoint();
    window_.procedure_.onMouse(m, p.x(), p.y());
  }
  QtMainWindow& window_;
};

QtMainWindow::QtMainWindow(WindowProcedure& procedure, std::function<bool(int)> commandAvailable)
    : procedure_(procedure),
      menus_(std::move(commandAvailable), [this](int command) {
        if (!destroyed_) procedure_.onCommand(command);
      }),
      clock_(multimediaMilliseconds) {
  resources_.fallbackFont = QApplication::font();
  const QPalette palette = QApplication::palette();
  resources_.windowColour = palette.color(QPalette::Base);
  resources_.windowTextColour = palette.color(QPalette::Text);
  dc_ = std::make_unique<QtDrawContext>(resources_);
}

QtMainWindow::~QtMainWindow() {
  if (painter_ != nullptr) {
    dc_->end();
    delete painter_;
  }
}

void QtMainWindow::create(std::string_view caption, std::string_view menuName, std::string_view iconName) {
  setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
  setWindowIcon(resourceIcon(iconName));
  menus_.buildBar(*menuBar(), menuName);
  menuBar()->installEventFilter(this);
  for (QMenu* menu : menuBar()->findChildren<QMenu*>())
    connect(menu, &QMenu::aboutToHide, this, [this] {
      if (!destroyed_) procedure_.onMenuClosed();
    });

  auto* frame = new QWidget(this);
  auto* layout = new QHBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  client_ = new Client(*this);
  scrollBar_ = new QScrollBar(Qt::Vertical, frame);
  scrollBar_->installEventFilter(this);
  layout->addWidget(client_, 1);
  layout->addWidget(scrollBar_);
  setCentralWidget(frame);
  // The scroll bar asks; the program moves the thumb itself (setScrollPos).
  connect(scrollBar_, &QScrollBar::actionTriggered, this, [this](int action) {
    const int keep = scrollBar_->value();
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
    QTimer::singleShot(0, this, [this, request, position] {
      if (!destroyed_) procedure_.onVScroll(request, position);
    });
  });
  client_->setFocus();
  resizeBacking(client_->size());

  connect(&postedMessages_, &QTimer::timeout, this, [this] { deliverPostedMessages(); });
  postedMessages_.start(5);

  procedure_.onCreate();
}

void QtMainWindow::destroyWindow() {
  if (destroyed_) return;
  procedure_.onDestroy();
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
  setGeometry(x, y, std::max(1, width), std::max(1, height));
}

TextMetrics QtMainWindow::windowFontMetrics() {
  if (fontOverride_) return *fontOverride_;
  const QFontMetrics m(QApplication::font());
  return {m.height(), m.averageCharWidth(), m.leading()};
}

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
}

void QtMainWindow::paintClient(QPainter& onImage, const QRegion& region) {
  const QRegion erase = eraseRegion_.intersected(region);
  for (const QRect& r : erase) onImage.fillRect(r, BACKGROUND);
  eraseRegion_ -= region;
  onImage.setClipRegion(region);
  QtDrawContext dc(resources_);
  dc.begin(&onImage);
  procedure_.onPaint(dc, toRect(region.boundingRect()));
  dc.end();
}

void QtMainWindow::invalidate(const Rect* r, bool erase) {
  if (client_ == nullptr) return;
  const QRect area = r ? QRect(r->left, r->top, r->right - r->left, r->bottom - r->top) : client_->rect();
  if (erase) eraseRegion_ += area;
  client_->update(area);
}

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
  if (drawDepth_ == 0 || --drawDepth_ > 0) return;
  dc_->end();
  delete painter_;
  painter_ = nullptr;
  if (client_ == nullptr) return;
  if (!pendingPaint_.isEmpty()) client_->update(pendingPaint_);
  pendingPaint_ = QRegion();
  client_->update();
}

void QtMainWindow::createFonts(std::span<const FontSpec, 4> fontTable) {
  for (std::size_t i = 0; i < 4; ++i) {
    const FontSpec& s = fontTable[i];
    QFont f;
    f.setStyleHint(s.fixedPitch ? QFont::Monospace : QFont::SansSerif);
    f.setFamily(s.fixedPitch ? QStringLiteral("Monospace") : QStringLiteral("Sans Serif"));
    f.setFixedPitch(s.fixedPitch);
    f.setPixelSize(std::max(1, s.height));
    f.setWeight(s.weight >= 700 ? QFont::Bold : QFont::Normal);
    // The width asked for is an average character width: stretch the face to it.
    const int natural = QFontMetrics(f).averageCharWidth();
    if (natural > 0 && s.width > 0) f.setStretch(std::clamp(100 * s.width / natural, 1, 4000));
    resources_.fonts[i] = f;
  }
  resources_.fontsCreated = true;
}

void QtMainWindow::deleteFonts() { resources_.fontsCreated = false; }

BitmapHandle QtMainWindow::loadBitmap(std::string_view name) {
  QPixmap p = bitmapPixmap(name);
  if (p.isNull()) return 0;
  resources_.bitmaps.push_back(p);
  return static_cast<BitmapHandle>(resources_.bitmaps.size());
}

Size QtMainWindow::bitmapSize(BitmapHandle bitmap) {
  if (bitmap <= 0 || bitmap > static_cast<int>(resources_.bitmaps.size())) return {0, 0};
  const QPixmap& p = resources_.bitmaps[bitmap - 1];
  return {p.width(), p.height()};
}

bool QtMainWindow::setTimer(int id, int milliseconds) { return timers_.set(id, milliseconds); }

void QtMainWindow::killTimer(int id) { timers_.kill(id); }

void QtMainWindow::timerEvent(QTimerEvent* event) {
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

void QtMainWindow::pumpInput() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }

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

void QtMainWindow::setScrollPos(int position) {
  if (scrollBar_ != nullptr) scrollBar_->setValue(position);
}

int QtMainWindow::runDialog(const DialogTemplate& dialogTemplate, DialogProcedure& procedure) {
  QtDialog dialog(dialogTemplate, procedure, this, resources_);
  return dialog.run();
}

void QtMainWindow::closeEvent(QCloseEvent* event) {
  // Closing is the procedure's decision (it may ask, and destroys the window itself).
  event->ignore();
  if (!destroyed_) procedure_.onClose();
}

void QtMainWindow::key(QKeyEvent* event) {
  if (destroyed_) return;
  const VirtualKeyPress press = virtualKeyOf(*event);
  if (press.key == 0) return;
  keysDown_.insert(press.key);
  if (const std::uint16_t command =
          translateAccelerator(accelerators_, press.key, press.shift, press.ctrl, press.alt)) {
    // As with a menu item: a grayed command's key does nothing.
    QAction* item = menus_.item(command);
    if (item == nullptr || item->isEnabled()) procedure_.onCommand(command);
    return;
  }
  procedure_.onKeyDown(press.key, press.keyData);
}

void QtMainWindow::keyPressEvent(QKeyEvent* event) { key(event); }

void QtMainWindow::keyReleaseEvent(QKeyEvent* event) {
  const VirtualKeyPress press = virtualKeyOf(*event);
  if (!event->isAutoRepeat()) keysDown_.erase(press.key);
}

void QtMainWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange && !destroyed_ && client_ != nullptr) {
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
    if (!destroyed_) procedure_.onPostedMessage(m.message, m.wParam, m.lParam);
  });
}
