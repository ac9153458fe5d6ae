#pragma once
// Building a window's controls: each gets the name other code and the settings files know
// it by, and the tag of the settings file that keeps it (0: not kept).
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <functional>
#include <utility>

#include "platform/ui/Messages.h"
#include "platform/ui/TaggedSettings.h"

namespace ui {

template <class Control>
Control* Named(Control* control, const char* name, int tag = 0) {
  control->setObjectName(name);
  if (tag != 0) SetTag(control, tag);
  return control;
}

// A command of the window: run when the action is triggered; an error it raises is shown to the
// clerk and the window stays open.
inline void OnCommand(QObject* owner, QAction* action, std::function<void()> run) {
  QObject::connect(action, &QAction::triggered, owner, [run = std::move(run)] { ShowingErrors(run); });
}

// A tool bar button named by its hint, which is also its text and tool tip.
inline QAction* AddToolButton(QToolBar* bar, const char* name, const char* hint) {
  QAction* action = Named(bar->addAction(hint), name);
  action->setToolTip(hint);
  return action;
}

// A check box with its caption, added to the layout.
inline QCheckBox* AddCheckBox(QWidget* owner, QLayout* layout, const char* name, const char* caption, int tag) {
  auto* box = Named(new QCheckBox(caption, owner), name, tag);
  layout->addWidget(box);
  return box;
}

// The "&Save" and "&Cancel" buttons of a settings window (btnSave, btnCancel), at the right of
// a row added to the layout. Neither is the default button: Enter in an edit presses neither.
inline void AddSaveCancelRow(QWidget* owner, QBoxLayout* layout, QPushButton*& save, QPushButton*& cancel) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  save = Named(new QPushButton("&Save", owner), "btnSave");
  cancel = Named(new QPushButton("&Cancel", owner), "btnCancel");
  for (QPushButton* button : {save, cancel}) {
    button->setAutoDefault(false);
    row->addWidget(button);
  }
  layout->addLayout(row);
}

// An edit whose text is always upper case, typed, pasted or set by code, keeping the cursor in
// place.
inline void KeepUpperCase(QLineEdit* edit) {
  QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
    const QString upper = text.toUpper();
    if (upper == text) return;
    const int cursor = edit->cursorPosition();
    edit->setText(upper);
    edit->setCursorPosition(cursor);
  });
}

}  // namespace ui
