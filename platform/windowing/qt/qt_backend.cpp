/*
 * Carries out the program's window requests with Qt widgets, translating between the windowing
 * layer's enums and Qt's on the way in and out. Boxes and file dialogs run their own modal loop
 * and return the user's choice. The main window is borrowed and may be null, so the title is also
 * kept here and applied when a window arrives. The cursor state is shared: a message box looks at
 * whether the wait cursor is up before it shows its own.
 */
#include "platform/windowing/qt/qt_backend.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "platform/windowing/qt/qt_help_window.h"
#include "platform/windowing/qt/qt_main_window.h"
#include "platform/windowing/qt/qt_pictures.h"

namespace {

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QMessageBox::Icon iconOf(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Stop: return QMessageBox::Critical;
    case BoxIcon::Exclamation: return QMessageBox::Warning;
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons buttonsOf(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::Ok: return QMessageBox::Ok;
    case BoxButtons::OkCancel:
    case BoxButtons::OkCancelDefaultCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case BoxButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case BoxButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case BoxButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}

// The first button is the default unless the buttons say otherwise.
QMessageBox::StandardButton defaultButton(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::Ok:
    case BoxButtons::OkCancel: return QMessageBox::Ok;
    case BoxButtons::OkCancelDefaultCancel: return QMessageBox::Cancel;
    case BoxButtons::YesNo:
    case BoxButtons::YesNoCancel: return QMessageBox::Yes;
    case BoxButtons::RetryCancel: return QMessageBox::Retry;
  }
  return QMessageBox::Ok;
}

// `button` is what QMessageBox::exec returns, a StandardButton value. The five cases cover each
// button that buttonsOf can offer.
BoxAnswer answerOf(int button, BoxButtons buttons) {
  switch (button) {
    case QMessageBox::Ok: return BoxAnswer::Ok;
    case QMessageBox::Cancel: return BoxAnswer::Cancel;
    case QMessageBox::Yes: return BoxAnswer::Yes;
    case QMessageBox::No: return BoxAnswer::No;
    case QMessageBox::Retry: return BoxAnswer::Retry;
    default: return safeAnswer(buttons);  // closed without a button
  }
}

}  // namespace

QString qtNameFilter(const FileFilter& filter) {
  const QString pattern = qs(filter.pattern);
  // Lists both cases for file systems that tell them apart: "*.Mid" with the description "Songs"
  // becomes "Songs (*.mid *.MID)".
  const QString patterns = pattern == "*.*" ? QStringLiteral("*") : pattern.toLower() + ' ' + pattern.toUpper();
  return qs(filter.description) + " (" + patterns + ")";
}

// Both are defined here, where QtHelpWindow is a complete type: destroying the unique_ptr needs
// it, and the header only declares the class.
QtWindowingBackend::QtWindowingBackend() = default;
QtWindowingBackend::~QtWindowingBackend() = default;

void QtWindowingBackend::showHelp(const std::string& file) {
  // Not owned by the main window: it may outlive it, and closes with the backend or closeHelp.
  if (!help_) help_ = std::make_unique<QtHelpWindow>(nullptr);
  help_->showPage(qs(file));
}

// Destroys the window, not just hides it, so the next showHelp builds a new one. Without a window
// this does nothing.
void QtWindowingBackend::closeHelp() { help_.reset(); }

void QtWindowingBackend::setMainWindow(QtMainWindow* window) {
  window_ = window;
  // A title shown before the window existed was only stored; it is applied now.
  if (window_ != nullptr && !title_.isEmpty()) window_->setWindowTitle(title_);
}

BoxAnswer QtWindowingBackend::showMessageBox(std::string_view text, BoxIcon icon, BoxButtons buttons) {
  // A hidden main window is not used as the parent; the box then stands on its own as a top-level
  // window.
  QMessageBox box(iconOf(icon), qs(PROGRAM_TITLE), qs(text), buttonsOf(buttons),
                  window_ != nullptr && window_->isVisible() ? window_ : nullptr);
  box.setDefaultButton(defaultButton(buttons));
  // The box is an answer to the program, not a wait: show the arrow while it is up.
  if (waitCursor_) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int chosen = box.exec();
  if (waitCursor_) QApplication::restoreOverrideCursor();
  return answerOf(chosen, buttons);
}

std::optional<std::string> QtWindowingBackend::runFileDialog(const FileDialogRequest& request) {
  QFileDialog dialog(window_, QString(), qs(request.initialDirectory));
  // Shows only the description of each filter, without the patterns that qtNameFilter puts in
  // brackets.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (request.mode == FileDialogMode::Open) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
  }
  QStringList filters;
  for (const FileFilter& f : request.filters) filters << qtNameFilter(f);
  dialog.setNameFilters(filters);
  // Qt adds this suffix to a name typed without one: with "MID", "song" comes back as "song.mid".
  if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(qs(request.defaultExtension).toLower());
  if (!request.proposedName.empty()) dialog.selectFile(qs(request.proposedName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

void QtWindowingBackend::showCursor(CursorShape shape) {
  // Qt's override cursors form a stack. This method keeps at most one entry of its own on it:
  // going from Wait to Pencil pops one and pushes one, going back to Arrow only pops. Returning
  // early on a repeated shape avoids needless changes.
  if (shape == shown_) return;
  if (shown_ != CursorShape::Arrow) QApplication::restoreOverrideCursor();
  shown_ = shape;
  waitCursor_ = shape == CursorShape::Wait;
  switch (shape) {
    case CursorShape::Arrow: break;
    case CursorShape::Wait: QApplication::setOverrideCursor(Qt::WaitCursor); break;
    case CursorShape::Move: QApplication::setOverrideCursor(resourceCursor("MOVE_CURSOR")); break;
    case CursorShape::Pencil: QApplication::setOverrideCursor(resourceCursor("PENCIL")); break;
    case CursorShape::Eraser: QApplication::setOverrideCursor(resourceCursor("ERASER")); break;
    case CursorShape::Magnifier: QApplication::setOverrideCursor(resourceCursor("MAGNIFY_GLAS")); break;
    case CursorShape::PointingFinger: QApplication::setOverrideCursor(resourceCursor("POINT_FING")); break;
  }
}

void QtWindowingBackend::showWindowTitle(std::string_view title) {
  // Kept even without a window, for setMainWindow to apply later.
  title_ = qs(title);
  if (window_ != nullptr) window_->setWindowTitle(title_);
}

void QtWindowingBackend::recentFilesChanged() {
  if (window_ != nullptr) window_->recentFilesChanged();
}
