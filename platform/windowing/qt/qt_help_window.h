// The help window: the program's manual in a text browser, with Contents, Back and Forward. One
// window for the program; showing a page brings it to the front.
#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;
class QPushButton;

class QtHelpWindow : public QWidget {
 public:
  explicit QtHelpWindow(QWidget* owner);
  // Shows `file` (an HTML file); its folder's index.html is the window's Contents page.
  void showPage(const QString& file);
  // The page shown, for tests.
  QString shownFile() const;
  QString shownTitle() const;
  QTextBrowser* browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
  QPushButton* back_;
  QPushButton* forward_;
  QString contents_;
};
