#include "platform/ui/ScriptedAnswerer.h"

#include "platform/ui/Form.h"

namespace ui {

namespace {

const char* KindName(int kind) {
  static const char* names[] = {"message box",  "file picker", "folder picker",    "input box",
                                "print dialog", "modal window", "multi-file picker", "font dialog",
                                "search dialog", "program chooser"};
  return names[kind];
}

const char* ButtonName(Button b) {
  static const char* names[] = {"None", "OK", "Cancel", "Abort",   "Retry",   "Ignore",
                                "Yes",  "No", "All",    "NoToAll", "YesToAll"};
  return names[static_cast<int>(b)];
}

std::string Describe(const Shown& s) {
  std::string d = "\"" + s.caption + "\"";
  if (!s.text.empty()) d += ": \"" + s.text + "\"";
  return d;
}

}  // namespace

ScriptedAnswerer::ScriptedAnswerer() : previous_(InstallService(this)) {}

ScriptedAnswerer::~ScriptedAnswerer() { InstallService(previous_); }

ScriptedAnswerer& ScriptedAnswerer::Answer(Button button) {
  queue_.push_back(Entry{Kind::Button, button, {}, false, {}, nullptr});
  return *this;
}

ScriptedAnswerer& ScriptedAnswerer::AnswerFile(const std::string& path) {
  queue_.push_back(Entry{Kind::File, Button::None, path, false, {}, nullptr});
  return *this;
}

ScriptedAnswerer& ScriptedAnswerer::AnswerFolder(const std::string& folder) {
  queue_.push_back(Entry{Kind::Folder, Button::None, folder, false, {}, nullptr});
  return *this;
}

ScriptedAnswerer& ScriptedAnswerer::AnswerInput(std::optional<std::string> text) {
  queue_.push_back(Entry{Kind::Input, Button::None, std::move(text), false, {}, nullptr});
  return *this;
}

ScriptedAnswerer& ScriptedAnswerer::AnswerPrint(bool confirm) {
  queue_.push_back(Entry{Kind::Print, Button::None, {}, confirm, {}, nullptr});
  return *this;
}

ScriptedAnswerer& ScriptedAnswerer::AnswerPrint(const PrintSettings& chosen) {
  queue_.push_back(Entry{Kind::Print, Button::None, {}, true, chosen, nullptr});
  return *this;
}

ScriptedAnswerer& ScriptedAnswerer::AnswerModal(ModalResult result, std::function<void(Form&)> whileShown) {
  queue_.push_back(Entry{Kind::Modal, result, {}, false, {}, std::move(whileShown)});
  return *this;
}

ScriptedAnswerer& ScriptedAnswerer::AnswerFiles(std::vector<std::string> paths) {
  Entry entry{Kind::Files, Button::None, {}, false, {}, nullptr};
  entry.paths = std::move(paths);
  queue_.push_back(std::move(entry));
  return *this;
}

ScriptedAnswerer& ScriptedAnswerer::AnswerFont(std::optional<FontSpec> font) {
  Entry entry{Kind::Font, Button::None, {}, false, {}, nullptr};
  entry.font = std::move(font);
  queue_.push_back(std::move(entry));
  return *this;
}

ScriptedAnswerer& ScriptedAnswerer::AnswerFind(std::vector<FindStep> steps) {
  Entry entry{Kind::Find, Button::None, {}, false, {}, nullptr};
  entry.steps = std::move(steps);
  queue_.push_back(std::move(entry));
  return *this;
}

ScriptedAnswerer& ScriptedAnswerer::AnswerProgram(const std::string& program) {
  queue_.push_back(Entry{Kind::Program, Button::None, program, false, {}, nullptr});
  return *this;
}

std::vector<std::string> ScriptedAnswerer::Texts() const {
  std::vector<std::string> texts;
  for (const Shown& s : shown_)
    if (s.prompt == Prompt::Message || s.prompt == Prompt::Dialog) texts.push_back(s.text);
  return texts;
}

bool ScriptedAnswerer::Saw(const std::string& text) const {
  for (const std::string& t : Texts())
    if (t == text) return true;
  return false;
}

const Shown& ScriptedAnswerer::Last() const {
  if (shown_.empty()) throw ScriptError("Nothing was shown.");
  return shown_.back();
}

ScriptedAnswerer::Entry ScriptedAnswerer::Take(Kind kind, const Shown& asked) {
  shown_.push_back(asked);
  const int k = static_cast<int>(kind);
  if (queue_.empty())
    throw ScriptError(std::string("No scripted answer for the ") + KindName(k) + " " + Describe(asked));
  Entry next = std::move(queue_.front());
  queue_.pop_front();
  if (next.kind != kind)
    throw ScriptError(std::string("The ") + KindName(k) + " " + Describe(asked) +
                      " was asked, but the next scripted answer is for a " +
                      KindName(static_cast<int>(next.kind)));
  return next;
}

Button ScriptedAnswerer::Ask(const Question& q) {
  Shown asked;
  asked.prompt = q.prompt;
  asked.caption = q.caption;
  asked.text = q.text;
  asked.type = q.type;
  asked.buttons = q.buttons;
  const std::vector<Button> offered = q.buttons.List();
  if (offered.size() <= 1) {
    shown_.push_back(asked);
    return offered.empty() ? Button::OK : offered.front();
  }
  const Entry answer = Take(Kind::Button, asked);
  if (!q.buttons.Has(answer.button))
    throw ScriptError(std::string("The scripted answer ") + ButtonName(answer.button) +
                      " is not a button of " + Describe(asked));
  return answer.button;
}

std::string ScriptedAnswerer::OpenFile(const FileRequest& request) {
  Shown asked;
  asked.prompt = Prompt::OpenFile;
  asked.caption = request.title;
  asked.file = request;
  return *Take(Kind::File, asked).text;
}

std::string ScriptedAnswerer::SaveFile(const FileRequest& request) {
  Shown asked;
  asked.prompt = Prompt::SaveFile;
  asked.caption = request.title;
  asked.file = request;
  return *Take(Kind::File, asked).text;
}

std::string ScriptedAnswerer::PickFolder(const std::string& title, const std::string& initialDir) {
  Shown asked;
  asked.prompt = Prompt::Folder;
  asked.caption = title;
  asked.file.title = title;
  asked.file.initialDir = initialDir;
  return *Take(Kind::Folder, asked).text;
}

std::optional<std::string> ScriptedAnswerer::InputQuery(const std::string& caption, const std::string& prompt,
                                                        const std::string& value) {
  Shown asked;
  asked.prompt = Prompt::Input;
  asked.caption = caption;
  asked.text = prompt;
  asked.value = value;
  return Take(Kind::Input, asked).text;
}

bool ScriptedAnswerer::PrintDialog(PrintSettings& settings) {
  Shown asked;
  asked.prompt = Prompt::Print;
  asked.caption = "Print";
  asked.print = settings;
  const Entry answer = Take(Kind::Print, asked);
  if (!answer.confirm) return false;
  if (answer.chosen) settings = *answer.chosen;
  return true;
}

ModalResult ScriptedAnswerer::ShowModal(Form& form) {
  Shown asked;
  asked.prompt = Prompt::Modal;
  asked.caption = form.windowTitle().toStdString();
  const Entry answer = Take(Kind::Modal, asked);
  form.show();
  if (answer.action) answer.action(form);
  // The window's own handlers may have closed it with their result already.
  if (form.isVisible())
    form.SetModalResult(answer.button == ModalResult::None ? ModalResult::Cancel : answer.button);
  return form.LastModalResult() == ModalResult::None ? ModalResult::Cancel : form.LastModalResult();
}

std::vector<std::string> ScriptedAnswerer::OpenFiles(const FileRequest& request) {
  Shown asked;
  asked.prompt = Prompt::OpenFile;
  asked.caption = request.title;
  asked.file = request;
  return Take(Kind::Files, asked).paths;
}

std::optional<FontSpec> ScriptedAnswerer::ChooseFont(const FontSpec& current) {
  Shown asked;
  asked.prompt = Prompt::Font;
  asked.caption = "Font";
  asked.font = current;
  return Take(Kind::Font, asked).font;
}

void ScriptedAnswerer::FindText(const FindRequest& request, const std::function<void(const FindStep&)>& onFind) {
  Shown asked;
  asked.prompt = Prompt::Find;
  asked.caption = request.title;
  asked.text = request.text;
  asked.find = request;
  const Entry answer = Take(Kind::Find, asked);
  for (const FindStep& step : answer.steps) onFind(step);
}

std::string ScriptedAnswerer::ChooseProgram(const std::string& file, bool useDefault) {
  Shown asked;
  asked.prompt = Prompt::Program;
  asked.caption = "Open with";
  asked.text = file;
  asked.value = useDefault ? "default" : "";
  return *Take(Kind::Program, asked).text;
}

}  // namespace ui
