#pragma once
// A message service for tests. While it lives it is the installed service (the one before
// it comes back when it ends). It records every text shown and answers every question from
// a queue of answers given in advance. A question with no answer left, or with an answer of
// another kind next in the queue, throws ScriptError, so that a test never waits for a
// dialog nobody will close. A message that offers only one button is not a question: it is
// recorded and answered with that button without using the queue.
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/Messages.h"

namespace ui {

class ScriptError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// One prompt as it was shown.
struct Shown {
  Prompt prompt = Prompt::Message;
  std::string caption;  // the caption, the picker's title, the window's title
  std::string text;     // the message, or the input box's prompt
  DlgType type = DlgType::Custom;
  Buttons buttons;
  FileRequest file;     // pickers: what they were opened with
  std::string value;    // input box: the text proposed
  PrintSettings print;  // print dialog: the settings it was opened with
  FontSpec font;        // font dialog: the font it was preset with
  FindRequest find;     // search dialog: what it was opened with
};

class ScriptedAnswerer : public MessageService {
 public:
  ScriptedAnswerer();
  ~ScriptedAnswerer() override;
  ScriptedAnswerer(const ScriptedAnswerer&) = delete;
  ScriptedAnswerer& operator=(const ScriptedAnswerer&) = delete;

  // The next message box question is answered with this button.
  ScriptedAnswerer& Answer(Button button);
  // The next file picker (open or save) chooses this path; "" cancels.
  ScriptedAnswerer& AnswerFile(const std::string& path);
  // The next folder picker chooses this folder; "" cancels.
  ScriptedAnswerer& AnswerFolder(const std::string& folder);
  // The next input box is confirmed with this text, or cancelled with nothing.
  ScriptedAnswerer& AnswerInput(std::optional<std::string> text);
  // The next print dialog is confirmed as it was opened (true) or cancelled (false).
  ScriptedAnswerer& AnswerPrint(bool confirm);
  // The next print dialog is confirmed with these settings chosen.
  ScriptedAnswerer& AnswerPrint(const PrintSettings& chosen);
  // The next window shown modally is shown (not modally), the action runs on it as the
  // user would, and unless the action closed it, it is closed with the result.
  ScriptedAnswerer& AnswerModal(ModalResult result, std::function<void(Form&)> whileShown = nullptr);

  // The next multi-select open dialog chooses these paths; none cancels.
  ScriptedAnswerer& AnswerFiles(std::vector<std::string> paths);
  // The next font dialog chooses this font, or is cancelled with nothing.
  ScriptedAnswerer& AnswerFont(std::optional<FontSpec> font);
  // The next search dialog: "Find Next" is pressed once for each step, in order; then it is closed.
  ScriptedAnswerer& AnswerFind(std::vector<FindStep> steps);
  // The next program chooser chooses this program; "" cancels.
  ScriptedAnswerer& AnswerProgram(const std::string& program);

  const std::vector<Shown>& AllShown() const { return shown_; }
  // The texts shown, in order (messages and questions only).
  std::vector<std::string> Texts() const;
  // Whether exactly this text was shown in a message or question.
  bool Saw(const std::string& text) const;
  // The last prompt shown; throws ScriptError when none was.
  const Shown& Last() const;
  // Answers not used yet.
  std::size_t Pending() const { return queue_.size(); }

  Button Ask(const Question& question) override;
  std::string OpenFile(const FileRequest& request) override;
  std::string SaveFile(const FileRequest& request) override;
  std::string PickFolder(const std::string& title, const std::string& initialDir) override;
  std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                        const std::string& value) override;
  bool PrintDialog(PrintSettings& settings) override;
  ModalResult ShowModal(Form& form) override;
  std::vector<std::string> OpenFiles(const FileRequest& request) override;
  std::optional<FontSpec> ChooseFont(const FontSpec& current) override;
  void FindText(const FindRequest& request, const std::function<void(const FindStep&)>& onFind) override;
  std::string ChooseProgram(const std::string& file, bool useDefault) override;

 private:
  enum class Kind { Button, File, Folder, Input, Print, Modal, Files, Font, Find, Program };
  struct Entry {
    Kind kind;
    Button button = Button::None;
    std::optional<std::string> text;
    bool confirm = false;
    std::optional<PrintSettings> chosen;
    std::function<void(Form&)> action;
    std::vector<std::string> paths = {};
    std::optional<FontSpec> font = {};
    std::vector<FindStep> steps = {};
  };

  Entry Take(Kind kind, const Shown& asked);

  MessageService* previous_;
  std::deque<Entry> queue_;
  std::vector<Shown> shown_;
};

}  // namespace ui
