/*
 * Runs the ui dialog functions with no one at the screen and checks what they ask, return and
 * record. While a ScriptedAnswerer lives, it is the service behind those functions: a test queues
 * answers first, then calls the dialogs, which take the answers in order and leave a record of
 * each prompt. A question with no fitting answer throws ScriptError, so a wrong script fails
 * instead of waiting. The cases at the end also cover the conversion of picker filters and the
 * wrapper that turns a failed command into a message.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "platform/ui/DesktopMessages.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ScriptedAnswerer.h"

using ui::Button;
using ui::DlgType;
using ui::ScriptedAnswerer;
using ui::ScriptError;

TEST(Buttons, listsTheOfferedButtonsInTheirDisplayOrder) {
  // The set is built with Cancel first, yet List gives Yes, Cancel, YesToAll: the order comes from
  // the buttons themselves, not from how they were combined.
  const ui::Buttons set = Button::Cancel | Button::Yes | Button::YesToAll;
  EXPECT_EQ(set.List(), (std::vector<Button>{Button::Yes, Button::Cancel, Button::YesToAll}));
  EXPECT_TRUE(set.Has(Button::Cancel));
  EXPECT_FALSE(set.Has(Button::No));
  EXPECT_EQ(ui::kYesNoCancel, (ui::Buttons{Button::Yes, Button::No, Button::Cancel}));
}

TEST(ScriptedAnswerer, recordsEveryMessageWithItsCaptionAndType) {
  ScriptedAnswerer answers;
  // Neither message needs a queued answer, since each has a single button. Only the second passes
  // a caption, so the first is recorded under the application's title.
  ui::ShowMessage("Complete.");
  ui::MessageDlg("Disk is full", DlgType::Error, ui::kOK, "Backup");

  ASSERT_EQ(answers.AllShown().size(), 2u);
  const ui::Shown& message = answers.AllShown()[0];
  EXPECT_EQ(message.prompt, ui::Prompt::Message);
  EXPECT_EQ(message.text, "Complete.");
  EXPECT_EQ(message.caption, ui::ApplicationTitle());
  EXPECT_EQ(answers.Last().caption, "Backup");
  EXPECT_EQ(answers.Last().type, DlgType::Error);
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Complete.", "Disk is full"}));
  EXPECT_TRUE(answers.Saw("Complete."));
  // Saw compares the whole text, so leaving out the full stop is enough to miss.
  EXPECT_FALSE(answers.Saw("Complete"));
}

TEST(MessageDlg, isCaptionedAfterItsTypeWhenGivenNoCaption) {
  struct Case {
    DlgType type;
    std::string caption;
  };
  // Two types break the pattern: Confirmation is captioned "Confirm", and Custom has no word of
  // its own and falls back to the application's title.
  const Case cases[] = {{DlgType::Warning, "Warning"},
                        {DlgType::Error, "Error"},
                        {DlgType::Information, "Information"},
                        {DlgType::Confirmation, "Confirm"},
                        {DlgType::Custom, ui::ApplicationTitle()}};
  for (const Case& c : cases) {
    ScriptedAnswerer answers;
    ui::MessageDlg("text", c.type, Button::OK);
    EXPECT_EQ(answers.Last().caption, c.caption);
  }
}

TEST(ScriptedAnswerer, answersQuestionsInTheOrderQueued) {
  ScriptedAnswerer answers;
  // One answer goes to each of the three questions below: No makes AskYesNo false, Yes makes it
  // true, and MessageDlg hands back Cancel as it is.
  answers.Answer(Button::No).Answer(Button::Yes).Answer(Button::Cancel);

  EXPECT_FALSE(ui::AskYesNo("Delete the batch?"));
  EXPECT_TRUE(ui::AskYesNo("Really?", "Batch"));
  EXPECT_EQ(ui::MessageDlg("Save changes?", DlgType::Confirmation, ui::kYesNoCancel), Button::Cancel);
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_EQ(answers.AllShown()[1].caption, "Batch");
  EXPECT_EQ(answers.AllShown()[2].buttons, ui::kYesNoCancel);
}

TEST(ScriptedAnswerer, failsLoudlyOnAQuestionNobodyAnswers) {
  ScriptedAnswerer answers;
  // The exception is caught by hand because its text matters: it must quote the question, so that
  // a failing test tells which answer was missing. FAIL is reached only if AskYesNo returns.
  try {
    ui::AskYesNo("Are you sure you want to mark claims?");
    FAIL() << "an unanswered question must throw";
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("Are you sure you want to mark claims?"), std::string::npos);
  }
  // The question was still recorded, so the test can see what was asked.
  EXPECT_TRUE(answers.Saw("Are you sure you want to mark claims?"));
}

TEST(ScriptedAnswerer, failsWhenTheNextAnswerIsForAnotherKindOfPrompt) {
  ScriptedAnswerer answers;
  answers.AnswerFile("/tmp/x.txt");
  EXPECT_THROW(ui::AskYesNo("Continue?"), ScriptError);

  answers.Answer(Button::Yes);
  // This also shows that a mismatch uses up the answer. Had the file path from the first step
  // still been at the front, OpenFile would have taken it and not thrown.
  EXPECT_THROW(ui::OpenFile("Open", "/tmp", "All Files|*.*"), ScriptError);
}

TEST(ScriptedAnswerer, refusesAButtonTheQuestionDoesNotOffer) {
  ScriptedAnswerer answers;
  // Cancel is the right kind of answer, a button, but AskYesNo does not offer it.
  answers.Answer(Button::Cancel);
  EXPECT_THROW(ui::AskYesNo("Continue?"), ScriptError);
}

TEST(ScriptedAnswerer, answersAOneButtonMessageWithoutUsingTheQueue) {
  ScriptedAnswerer answers;
  // This Yes has to outlast three one-button messages. They return OK without touching the queue,
  // so one answer is still pending when the real question comes.
  answers.Answer(Button::Yes);
  EXPECT_EQ(ui::MessageDlg("Done.", DlgType::Information, ui::kOK), Button::OK);
  EXPECT_EQ(ui::MessageBox("Sent.", "Transfer", ui::BoxButtons::OK), Button::OK);
  ui::ShowMessage("Complete.");
  EXPECT_EQ(answers.Pending(), 1u);
  EXPECT_TRUE(ui::AskYesNo("Next?"));
}

TEST(ScriptedAnswerer, givesBackThePreviousServiceWhenItEnds) {
  ScriptedAnswerer outer;
  outer.Answer(Button::Yes);
  {
    // The inner answerer takes over for this block only and hands the service back to outer when
    // it is destroyed. The outer queue and records are untouched meanwhile: its Yes is still there
    // afterwards, and it has seen only "outer?".
    ScriptedAnswerer inner;
    inner.Answer(Button::No);
    EXPECT_FALSE(ui::AskYesNo("inner?"));
    EXPECT_EQ(&ui::Service(), &inner);
  }
  EXPECT_EQ(&ui::Service(), &outer);
  EXPECT_TRUE(ui::AskYesNo("outer?"));
  EXPECT_EQ(outer.Texts(), std::vector<std::string>{"outer?"});
}

TEST(MessageBox, offersTheButtonSetAndIconAsked) {
  struct Case {
    ui::BoxButtons set;
    ui::BoxIcon icon;
    ui::Buttons offered;
    DlgType type;
    Button answer;
  };
  // The icon decides the recorded type: Question becomes Confirmation and None becomes Custom,
  // while the other three keep their names. Each answer must be a button of its row's set, or the
  // call would throw.
  const Case cases[] = {
      {ui::BoxButtons::OKCancel, ui::BoxIcon::Warning, ui::kOKCancel, DlgType::Warning, Button::Cancel},
      {ui::BoxButtons::YesNo, ui::BoxIcon::Question, ui::kYesNo, DlgType::Confirmation, Button::Yes},
      {ui::BoxButtons::YesNoCancel, ui::BoxIcon::Error, ui::kYesNoCancel, DlgType::Error, Button::No},
      {ui::BoxButtons::YesNo, ui::BoxIcon::None, ui::kYesNo, DlgType::Custom, Button::No},
      {ui::BoxButtons::YesNo, ui::BoxIcon::Information, ui::kYesNo, DlgType::Information, Button::Yes},
  };
  for (const Case& c : cases) {
    ScriptedAnswerer answers;
    answers.Answer(c.answer);
    EXPECT_EQ(ui::MessageBox("Proceed?", "Quorvane", c.set, c.icon), c.answer);
    EXPECT_EQ(answers.Last().buttons, c.offered);
    EXPECT_EQ(answers.Last().type, c.type);
    EXPECT_EQ(answers.Last().caption, "Quorvane");
  }
}

TEST(FilePickers, returnTheScriptedPathOrEmptyOnCancel) {
  ScriptedAnswerer answers;
  // An empty path stands for Cancel, and OpenFile and SaveFile draw on the same kind of answer.
  answers.AnswerFile("/data/ALL837.TXT").AnswerFile("").AnswerFile("/out/report.txt");

  EXPECT_EQ(ui::OpenFile("Select", "/data", "Text|*.txt|All Files|*.*", 2, "ALL837.TXT"), "/data/ALL837.TXT");
  const ui::FileRequest& asked = answers.Last().file;
  // Last() moves on with every prompt, so the first request is checked before the next picker is
  // called.
  EXPECT_EQ(answers.Last().prompt, ui::Prompt::OpenFile);
  EXPECT_EQ(asked.title, "Select");
  EXPECT_EQ(asked.initialDir, "/data");
  EXPECT_EQ(asked.filterIndex, 2);
  EXPECT_EQ(asked.proposedName, "ALL837.TXT");

  EXPECT_EQ(ui::OpenFile("Select", "", "All Files|*.*"), "");
  EXPECT_EQ(ui::SaveFile("Save", "/out", "Text|*.txt"), "/out/report.txt");
  EXPECT_EQ(answers.Last().prompt, ui::Prompt::SaveFile);
}

TEST(FilePickers, theMultiSelectPickerReturnsEveryChosenPathOrNone) {
  ScriptedAnswerer answers;
  // One AnswerFiles call holds the whole selection for one picker, and an empty list is a cancel.
  answers.AnswerFiles({"/in/a.rsp", "/in/b.xmt"}).AnswerFiles({});
  EXPECT_EQ(ui::OpenFiles("", "/in", "Response Reports|*.rsp|All Files|*.*", 2),
            (std::vector<std::string>{"/in/a.rsp", "/in/b.xmt"}));
  EXPECT_EQ(answers.Last().file.filterIndex, 2);
  EXPECT_TRUE(ui::OpenFiles("", "/in", "All Files|*.*").empty());
  // A single-file answer does not answer the multi-select picker, nor the other way round.
  answers.AnswerFile("/in/a.rsp");
  // The refused path is used up here. If it stayed queued, the OpenFile call below would accept it
  // and not throw.
  EXPECT_THROW(ui::OpenFiles("", "/in", "All Files|*.*"), ScriptError);
  answers.AnswerFiles({"/in/a.rsp"});
  EXPECT_THROW(ui::OpenFile("", "/in", "All Files|*.*"), ScriptError);
}

TEST(FontDialog, returnsTheChosenFontOrNothingAndRecordsThePreset) {
  ScriptedAnswerer answers;
  // A cancelled font dialog is std::nullopt, as no FontSpec value is set aside to mean "none".
  answers.AnswerFont(ui::FontSpec{"DejaVu Sans Mono", 11, true, false}).AnswerFont(std::nullopt);
  const ui::FontSpec preset{"Courier New", 9, false, false};
  EXPECT_EQ(ui::ChooseFont(preset), (ui::FontSpec{"DejaVu Sans Mono", 11, true, false}));
  EXPECT_EQ(answers.Last().prompt, ui::Prompt::Font);
  // The record holds the font the dialog opened with, not the one chosen.
  EXPECT_EQ(answers.Last().font, preset);
  EXPECT_EQ(ui::ChooseFont(preset), std::nullopt);
}

TEST(SearchDialog, pressesFindNextOnceForEachScriptedStepInOrder) {
  ScriptedAnswerer answers;
  // Each AnswerFind scripts one whole dialog: the first presses Find Next twice, the second closes
  // at once.
  answers.AnswerFind({{"abc", true}, {"def", false}}).AnswerFind({});
  std::vector<std::pair<std::string, bool>> found;
  // The callback fills a local vector, which works because FindText runs all its steps before it
  // returns.
  auto onFind = [&](const ui::FindStep& step) { found.emplace_back(step.text, step.down); };
  ui::FindText({"Search", "start", false, true}, onFind);
  EXPECT_EQ(found, (std::vector<std::pair<std::string, bool>>{{"abc", true}, {"def", false}}));
  EXPECT_EQ(answers.Last().prompt, ui::Prompt::Find);
  EXPECT_EQ(answers.Last().find.text, "start");
  EXPECT_FALSE(answers.Last().find.down);
  ui::FindText({"Search", "", true, false}, onFind);  // closed without a search
  // The count is still 2 because the second dialog never called onFind.
  EXPECT_EQ(found.size(), 2u);
}

TEST(ProgramChooser, returnsTheChosenProgramOrEmptyOnCancel) {
  ScriptedAnswerer answers;
  answers.AnswerProgram("evince").AnswerProgram("");
  EXPECT_EQ(ui::ChooseProgram("/r/A.PDF", true), "evince");
  EXPECT_EQ(answers.Last().prompt, ui::Prompt::Program);
  // The path of the file to open is recorded as the prompt's text.
  EXPECT_EQ(answers.Last().text, "/r/A.PDF");
  EXPECT_EQ(ui::ChooseProgram("/r/A.PDF", false), "");
}

TEST(FolderPicker, returnsTheScriptedFolderOrEmptyOnCancel) {
  ScriptedAnswerer answers;
  answers.AnswerFolder("/reports").AnswerFolder("");
  EXPECT_EQ(ui::PickFolder("Report folder", "/home"), "/reports");
  // The starting folder is recorded in the same file request that the file pickers use.
  EXPECT_EQ(answers.Last().file.initialDir, "/home");
  EXPECT_EQ(ui::PickFolder("Report folder", "/home"), "");
}

TEST(InputQuery, returnsTheTextEnteredOrNothingOnCancel) {
  ScriptedAnswerer answers;
  // Entering nothing and cancelling are different results: "" comes back as an optional holding an
  // empty string, std::nullopt as an empty optional.
  answers.AnswerInput("12345").AnswerInput(std::nullopt).AnswerInput("");
  EXPECT_EQ(ui::InputQuery("Claim", "Claim number:", "1"), std::optional<std::string>("12345"));
  EXPECT_EQ(answers.Last().text, "Claim number:");
  EXPECT_EQ(answers.Last().value, "1");
  EXPECT_EQ(ui::InputQuery("Claim", "Claim number:"), std::nullopt);
  EXPECT_EQ(ui::InputQuery("Claim", "Claim number:"), std::optional<std::string>(""));
}

TEST(PrintDialog, changesTheSettingsOnlyWhenConfirmed) {
  ScriptedAnswerer answers;
  const ui::PrintSettings chosen{3, "Front Desk", "/tmp/out.pdf"};
  // A print answer takes three forms: false cancels, a PrintSettings confirms with those values,
  // and true confirms whatever the dialog was opened with.
  answers.AnswerPrint(false).AnswerPrint(chosen).AnswerPrint(true);

  // The same object goes through all three calls, so each one starts from what the last left:
  // unchanged after the cancel, then equal to chosen.
  ui::PrintSettings settings{1, "Back Office", ""};
  EXPECT_FALSE(ui::PrintDialog(settings));
  EXPECT_EQ(settings, (ui::PrintSettings{1, "Back Office", ""}));

  EXPECT_TRUE(ui::PrintDialog(settings));
  EXPECT_EQ(settings, chosen);

  EXPECT_TRUE(ui::PrintDialog(settings));  // confirmed as shown
  EXPECT_EQ(settings, chosen);
  EXPECT_EQ(answers.Last().print, chosen);  // the dialog opened with the last choice
}

TEST(NameFilters, turnPickerFiltersIntoQtNameFilters) {
  struct Case {
    std::string filter;
    std::vector<std::string> expected;
  };
  // Descriptions and patterns alternate between the bars. Semicolons become spaces, a trailing one
  // adds no empty pattern, and "*.*" or a missing pattern becomes "*". In the X12 row the patterns
  // already in the description are replaced, not repeated: "X12 (*.837;*.835)" gives "X12 (*.837
  // *.835)".
  const Case cases[] = {
      {"Text Files|*.txt|All Files|*.*", {"Text Files (*.txt)", "All Files (*)"}},
      {"X12 (*.837;*.835)|*.837;*.835", {"X12 (*.837 *.835)"}},
      {"Reports|*.rpt;", {"Reports (*.rpt)"}},
      {"Only a description", {"Only a description (*)"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::NameFilters(c.filter), c.expected) << c.filter;
}

// A window's command that fails shows why and goes no further; one that finds no memory left says
// so in the clerk's words, not the library's ("std::bad_alloc").
TEST(ShowingErrors, showsWhyACommandFailedAndNothingWhenItCompleted) {
  // The second row shows the exception's own text, while the third swaps it for a fixed sentence.
  // The empty list in the first row means that success shows no message at all.
  const struct {
    const char* what;
    std::function<void()> step;
    bool completed;
    std::vector<std::string> shown;
  } cases[] = {
      {"completes", [] {}, true, {}},
      {"fails", [] { throw std::runtime_error("The table MWCLA does not exist"); }, false,
       {"The table MWCLA does not exist"}},
      {"finds no memory left", [] { throw std::bad_alloc(); }, false,
       {"The computer had no memory left to finish this. Close other programs and try again."}},
  };
  for (const auto& c : cases) {
    // No answer is queued, so the error must appear as a one-button message; a real question would
    // throw ScriptError here.
    ScriptedAnswerer answers;
    // The exception ends inside ShowingErrors, and the caller learns of the failure only from the
    // false it returns.
    EXPECT_EQ(ui::ShowingErrors(c.step), c.completed) << c.what;
    EXPECT_EQ(answers.Texts(), c.shown) << c.what;
  }
}
