/*
 * Shows local HTML help pages in a text browser that keeps its own history. Each call to showPage
 * sets the Contents target and loads the page, and the browser's signals then drive the window
 * title and the state of Back and Forward.
 */
#include "platform/windowing/qt/qt_help_window.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

QtHelpWindow::QtHelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setWindowTitle(QStringLiteral("Velmora Help"));
  resize(720, 600);
  auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
  back_ = new QPushButton(QStringLiteral("&Back"), this);
  forward_ = new QPushButton(QStringLiteral("&Forward"), this);
  browser_ = new QTextBrowser(this);
  browser_->setOpenLinks(true);
  browser_->setOpenExternalLinks(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(contents);
  buttons->addWidget(back_);
  buttons->addWidget(forward_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(browser_);
  // There is no history yet, so both start disabled; the browser's availability signals, connected
  // below, switch them from then on.
  back_->setEnabled(false);
  forward_->setEnabled(false);
  QObject::connect(contents, &QPushButton::clicked, this, [this] {
    // The path is empty until the first showPage, and a click before that does nothing.
    if (!contents_.isEmpty()) browser_->setSource(QUrl::fromLocalFile(contents_));
  });
  QObject::connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  QObject::connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
  QObject::connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
  QObject::connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
  QObject::connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
    const QString title = browser_->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Velmora Help") : QStringLiteral("Velmora Help - ") + title);
  });
}

void QtHelpWindow::showPage(const QString& file) {
  // Set before the existence test, so Contents has a target even when the page is missing:
  // /help/keys.html gives /help/index.html.
  contents_ = QFileInfo(file).absolutePath() + QStringLiteral("/index.html");
  if (QFileInfo::exists(file)) {
    browser_->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
  } else {
    // The path goes into HTML, so it is escaped; a & or < in it would otherwise be read as markup.
    browser_->setHtml(QStringLiteral("<h1>No help</h1><p>The help pages are not installed: %1 is missing.</p>")
                          .arg(file.toHtmlEscaped()));
  }
  // show does nothing for a window already visible, so raise and activateWindow bring it forward.
  show();
  raise();
  activateWindow();
}

QString QtHelpWindow::shownFile() const { return browser_->source().toLocalFile(); }
QString QtHelpWindow::shownTitle() const { return browser_->documentTitle(); }
