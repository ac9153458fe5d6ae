#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include "platform/ui/Form.h"
#include "platform/ui/Pump.h"
#include "platform/ui/ScriptedAnswerer.h"
#include "support/Screen.h"

using ui::ModalResult;

namespace {

// A window whose Save button closes it with OK, as the system's windows do.
class NameForm : public ui::Form {
 public:
  NameForm() {
    setWindowTitle("Name");
    edtName = new QLineEdit(this);
  }
  void btnSaveClick() { SetModalResult(ModalResult::OK); }
  QLineEdit* edtName;
  int shows = 0;

 protected:
  void showEvent(QShowEvent* e) override {
    ++shows;
    ui::Form::showEvent(e);
  }
};

}  // namespace

TEST(FormShowModal, letsTheScriptActOnTheShownWindowAndReturnsItsResult) {
  ui::ScriptedAnswerer answers;
  NameForm form;
  answers.AnswerModal(ModalResult::OK, [](ui::Form& f) {
    auto& w = static_cast<NameForm&>(f);
    EXPECT_TRUE(w.Showing());
    w.edtName->setText("SMITH");
  });

  EXPECT_EQ(form.ShowModal(), ModalResult::OK);
  EXPECT_EQ(form.shows, 1);  // the window's own show handling ran
  EXPECT_FALSE(form.Showing());
  EXPECT_EQ(form.edtName->text(), "SMITH");
  EXPECT_EQ(answers.Last().prompt, ui::Prompt::Modal);
  EXPECT_EQ(answers.Last().caption, "Name");
}

TEST(FormShowModal, keepsTheResultTheWindowClosedItselfWith) {
  ui::ScriptedAnswerer answers;
  NameForm form;
  answers.AnswerModal(ModalResult::Cancel, [](ui::Form& f) { static_cast<NameForm&>(f).btnSaveClick(); });
  EXPECT_EQ(form.ShowModal(), ModalResult::OK);

  answers.AnswerModal(ModalResult::OK, [](ui::Form& f) { f.Close(); });
  EXPECT_EQ(form.ShowModal(), ModalResult::Cancel);  // closed by the close box
}

TEST(FormShowModal, failsLoudlyWhenNoAnswerIsScripted) {
  ui::ScriptedAnswerer answers;
  NameForm form;
  EXPECT_THROW(form.ShowModal(), ui::ScriptError);
  EXPECT_FALSE(form.Showing());
}

TEST(FormRunModal, returnsTheResultSetWhileTheModalLoopRuns) {
  struct Case {
    std::function<void(NameForm&)> close;
    ModalResult expected;
  };
  const Case cases[] = {
      {[](NameForm& f) { f.SetModalResult(ModalResult::Yes); }, ModalResult::Yes},
      {[](NameForm& f) { f.btnSaveClick(); }, ModalResult::OK},
      {[](NameForm& f) { f.reject(); }, ModalResult::Cancel},  // Escape
      {[](NameForm& f) { f.Close(); }, ModalResult::Cancel},
  };
  for (const Case& c : cases) {
    NameForm form;
    QTimer::singleShot(0, &form, [&] { c.close(form); });
    EXPECT_EQ(form.RunModal(), c.expected);
    EXPECT_FALSE(form.Showing());
  }
}

TEST(FormModalResult, noneLeavesTheWindowOpen) {
  NameForm form;
  form.Show();
  form.SetModalResult(ModalResult::None);
  EXPECT_TRUE(form.Showing());
  form.Hide();
  EXPECT_FALSE(form.Showing());
}

namespace {

// A window as most of the system's are laid out: its content above, Save and Cancel at the
// bottom right. Its own show handling may change the content (as windows fill labels then).
class SetupLikeForm : public ui::Form {
 public:
  SetupLikeForm() {
    content = new QLabel("Settings", this);
    btnSave = new QPushButton("&Save", this);
    btnCancel = new QPushButton("&Cancel", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(content, 1);
    layout->addLayout(buttons);
  }
  QLabel* content;
  QPushButton* btnSave;
  QPushButton* btnCancel;
  std::function<void(SetupLikeForm&)> onShow;

 protected:
  void showEvent(QShowEvent* e) override {
    if (onShow) onShow(*this);
    ui::Form::showEvent(e);
  }
};

}  // namespace

TEST(FormShowing, keepsTheWindowAndItsButtonsInsideTheScreen) {
  const QRect area = support::ScreenArea();
  struct Case {
    const char* name;
    std::function<void(SetupLikeForm&)> before;  // before the window is shown
    std::function<void(SetupLikeForm&)> onShow;  // in the window's own show handling
  };
  const Case cases[] = {
      {"content wider than the screen",
       [&](SetupLikeForm& f) { f.content->setMinimumWidth(area.width() + 500); }, nullptr},
      {"content taller than the screen",
       [&](SetupLikeForm& f) { f.content->setMinimumHeight(area.height() + 300); }, nullptr},
      {"content that grows as the window is shown", nullptr,
       [](SetupLikeForm& f) { f.content->setText(QString("library/1.2.3 ").repeated(200)); }},
      {"placed past the bottom right corner",
       [&](SetupLikeForm& f) {
         f.resize(300, 200);
         f.move(area.right() - 100, area.bottom() - 50);
       },
       nullptr},
      {"placed past the top left corner",
       [&](SetupLikeForm& f) {
         f.resize(300, 200);
         f.move(area.left() - 200, area.top() - 150);
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupLikeForm form;
    if (c.before) c.before(form);
    form.onShow = c.onShow;
    for (int showing = 1; showing <= 2; ++showing) {
      form.Show();
      for (int pass = 0; pass < 5; ++pass) ui::ProcessMessages();  // the layouts follow
      EXPECT_TRUE(support::WhollyOnScreen(form)) << "showing " << showing;
      EXPECT_TRUE(support::WhollyOnScreen(*form.btnSave)) << "showing " << showing;
      EXPECT_TRUE(support::WhollyOnScreen(*form.btnCancel)) << "showing " << showing;
      form.Hide();
    }
  }
}

TEST(FormShowing, leavesAWindowThatFitsWhereAndAsItIs) {
  const QRect area = support::ScreenArea();
  SetupLikeForm form;
  form.resize(300, 200);
  form.move(area.left() + 40, area.top() + 30);
  form.Show();
  EXPECT_EQ(form.geometry().size(), QSize(300, 200));
  EXPECT_EQ(form.pos(), QPoint(area.left() + 40, area.top() + 30));
  form.Hide();
}
