// Every window of the program as it opens on a screen of 1,280 x 800 pixels, the program started
// on the demo practice: the window fits the screen, no control is squeezed below the smallest
// size it can show itself in, and every tool bar shows all of its commands (none hidden behind
// the bar's overflow button).
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <string>
#include <vector>

#include "app/StartupFixture.h"
#include "platform/medisoft/DemoPractice.h"
#include "support/Screen.h"

namespace {

using apptest::StartupTest;

std::string NameOf(const QWidget& w) {
  const std::string name = w.objectName().toStdString();
  return (name.empty() ? std::string("(unnamed)") : name) + " (" + w.metaObject()->className() + ")";
}

// Whether the widget stands for itself on the window: shown, and not a part of a composite
// control that lays its own parts out (a spin box's edit, a scroll area's bars, a combo box's
// list).
bool OwnControl(const QWidget& w, const QWidget& window) {
  if (!w.isVisibleTo(&window) || w.isWindow()) return false;
  for (const QWidget* p = w.parentWidget(); p && p != &window; p = p->parentWidget()) {
    if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
        qobject_cast<const QComboBox*>(p))
      return false;
  }
  return true;
}

// What is wrong with the window as it stands now: a line each.
std::vector<std::string> Faults(QWidget& window) {
  std::vector<std::string> faults;
  const QRect screen = support::ScreenArea();
  if (!screen.contains(support::OnScreen(window)))
    faults.push_back("the window is " + std::to_string(window.frameGeometry().width()) + " x " +
                     std::to_string(window.frameGeometry().height()) + ", larger than the screen");
  for (QWidget* w : window.findChildren<QWidget*>()) {
    if (!OwnControl(*w, window)) continue;
    if (auto* bar = qobject_cast<QToolBar*>(w)) {
      for (QToolButton* extension : bar->findChildren<QToolButton*>("qt_toolbar_ext_button"))
        if (extension->isVisible()) faults.push_back(NameOf(*bar) + " hides commands behind its overflow button");
      continue;
    }
    if (w->parentWidget() && qobject_cast<QToolBar*>(w->parentWidget())) continue;  // the bar's own buttons
    // A text that wraps is shown whole: its label is as high as its lines at its width.
    if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap() && !label->text().isEmpty() &&
                                                 label->height() < label->heightForWidth(label->width()))
      faults.push_back(NameOf(*w) + " shows " + std::to_string(label->height()) + " of the " +
                       std::to_string(label->heightForWidth(label->width())) + " pixels its text needs");
    const QSize least = w->minimumSizeHint();
    if (!least.isValid()) continue;
    if (w->width() < least.width() || w->height() < least.height())
      faults.push_back(NameOf(*w) + " is " + std::to_string(w->width()) + " x " + std::to_string(w->height()) +
                       ", less than its smallest size " + std::to_string(least.width()) + " x " +
                       std::to_string(least.height()));
  }
  return faults;
}

// The faults of every page of the window's tab controls, each page shown in turn.
std::vector<std::string> FaultsOnEveryPage(QWidget& window) {
  std::vector<std::string> faults = Faults(window);
  for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
    if (!tabs->isVisibleTo(&window)) continue;
    const int shown = tabs->currentIndex();
    for (int page = 0; page < tabs->count(); ++page) {
      if (page == shown || !tabs->isTabVisible(page)) continue;
      tabs->setCurrentIndex(page);
      QCoreApplication::processEvents();
      for (const std::string& fault : Faults(window))
        faults.push_back("page \"" + tabs->tabText(page).toStdString() + "\": " + fault);
    }
    tabs->setCurrentIndex(shown);
  }
  return faults;
}

TEST_F(StartupTest, everyWindowOpensShowingAllOfItsControlsOnAScreenOf1280By800) {
  ASSERT_EQ(support::ScreenArea().size(), QSize(1280, 800));
  fixtures::TempDir demo;
  const medisoft::DemoPractice made = medisoft::CreateDemoPractice(demo.dir() + "PRACTICE/");
  ASSERT_TRUE(Start({made.receiverCode, made.dataDir}));
  ASSERT_TRUE(WaitForStartup());

  std::vector<QWidget*> windows;
  for (QWidget* w : QApplication::topLevelWidgets())
    if ((qobject_cast<QDialog*>(w) || qobject_cast<QMainWindow*>(w)) && !qobject_cast<QMessageBox*>(w))
      windows.push_back(w);
  ASSERT_GE(windows.size(), 20u);

  for (QWidget* window : windows) {
    const bool wasVisible = window->isVisible();
    if (!wasVisible) window->show();
    QCoreApplication::processEvents();
    for (const std::string& fault : FaultsOnEveryPage(*window)) ADD_FAILURE() << NameOf(*window) << ": " << fault;
    if (!wasVisible) window->hide();
  }
}

}  // namespace
