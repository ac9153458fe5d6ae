#pragma once
// The one message and question service of the system: messages, questions, file and
// folder pickers, the input box, the print dialog and modal windows all go through it.
// The desktop build shows real dialogs; tests install a ScriptedAnswerer that records
// every text and answers from a queue. All texts are UTF-8.
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Printing.h"

namespace ui {

class Form;

// The buttons of a message box; also the result of a modal window. The numbers are the
// usual dialog results (OK 1, Cancel 2 ... YesToAll 10), None is no result yet.
enum class Button {
  None = 0,
  OK = 1,
  Cancel = 2,
  Abort = 3,
  Retry = 4,
  Ignore = 5,
  Yes = 6,
  No = 7,
  All = 8,
  NoToAll = 9,
  YesToAll = 10
};
using ModalResult = Button;

// A set of buttons, as offered by a message box.
class Buttons {
 public:
  constexpr Buttons() = default;
  constexpr Buttons(Button b) : bits_(Bit(b)) {}
  constexpr Buttons(std::initializer_list<Button> list) {
    for (Button b : list) bits_ |= Bit(b);
  }
  constexpr bool Has(Button b) const { return (bits_ & Bit(b)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr Buttons operator|(Buttons other) const { return Buttons(bits_ | other.bits_, 0); }
  constexpr bool operator==(const Buttons&) const = default;
  // The buttons in the order they are offered: Yes, No, OK, Cancel, Abort, Retry, Ignore,
  // All, NoToAll, YesToAll.
  std::vector<Button> List() const;

 private:
  constexpr Buttons(unsigned bits, int) : bits_(bits) {}
  static constexpr unsigned Bit(Button b) { return 1u << static_cast<unsigned>(b); }
  unsigned bits_ = 0;
};
constexpr Buttons operator|(Button a, Button b) { return Buttons(a) | Buttons(b); }

inline constexpr Buttons kOK{Button::OK};
inline constexpr Buttons kOKCancel{Button::OK, Button::Cancel};
inline constexpr Buttons kYesNo{Button::Yes, Button::No};
inline constexpr Buttons kYesNoCancel{Button::Yes, Button::No, Button::Cancel};

enum class DlgType { Warning, Error, Information, Confirmation, Custom };

// The button sets and icons of the classic message box.
enum class BoxButtons { OK, OKCancel, YesNo, YesNoCancel };
enum class BoxIcon { None, Information, Warning, Error, Question };

// What kind of prompt a text was shown in.
enum class Prompt { Message, Dialog, OpenFile, SaveFile, Folder, Input, Print, Modal, Font, Find, Program };

// A message or question as the service receives it.
struct Question {
  Prompt prompt = Prompt::Dialog;
  std::string caption;
  std::string text;
  DlgType type = DlgType::Custom;
  Buttons buttons = kOK;
  Button defaultButton = Button::None;  // None: the first button offered
};

// A file picker request. The filter is written "Description|*.ext;*.ext2|All Files|*.*";
// filterIndex counts its pairs from 1.
struct FileRequest {
  std::string title;
  std::string initialDir;
  std::string filter;
  int filterIndex = 1;
  std::string proposedName;
};

// A font as the font dialog shows and returns it.
struct FontSpec {
  std::string name;
  int size = 0;  // points
  bool bold = false;
  bool italic = false;
  bool operator==(const FontSpec&) const = default;
};

// A text search dialog: its title, the text it starts with, the direction it starts with and
// whether the user may change it (a dialog that searches downward only offers no choice).
struct FindRequest {
  std::string title;
  std::string text;
  bool down = true;
  bool offerDirection = true;
};
// One press of the dialog's "Find Next": the text and direction then in the dialog.
struct FindStep {
  std::string text;
  bool down = true;
};

// The service behind the free functions below.
class MessageService {
 public:
  virtual ~MessageService() = default;
  virtual Button Ask(const Question& question) = 0;              // messages are questions with only OK
  virtual std::string OpenFile(const FileRequest& request) = 0;  // "" on cancel
  virtual std::string SaveFile(const FileRequest& request) = 0;  // "" on cancel
  virtual std::string PickFolder(const std::string& title, const std::string& initialDir) = 0;
  virtual std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                                const std::string& value) = 0;
  virtual bool PrintDialog(PrintSettings& settings) = 0;  // settings changed only on confirm
  virtual ModalResult ShowModal(Form& form) = 0;
  // A multi-select open dialog: the chosen files' paths, none on cancel.
  virtual std::vector<std::string> OpenFiles(const FileRequest& request) = 0;
  // The font dialog preset with current; the chosen font, or nothing when cancelled.
  virtual std::optional<FontSpec> ChooseFont(const FontSpec& current) = 0;
  // The search dialog: onFind runs at every "Find Next" until the dialog is closed.
  virtual void FindText(const FindRequest& request, const std::function<void(const FindStep&)>& onFind) = 0;
  // The program chooser for opening file: the program chosen (a name looked up in PATH or a
  // path), "" when cancelled. With useDefault the desktop's default program is offered first.
  virtual std::string ChooseProgram(const std::string& file, bool useDefault) = 0;
};

// The service in use: the installed one, else the desktop dialogs.
MessageService& Service();
// Installs a service (nullptr: the desktop dialogs) and returns the one it replaces.
MessageService* InstallService(MessageService* service);

// The caption of messages without one of their own: the application's name.
std::string ApplicationTitle();

// A message with an OK button, captioned with the application's name.
void ShowMessage(const std::string& text);
// Runs step; when it throws, the error's text is shown as a message. True when step completed.
bool ShowingErrors(const std::function<void()>& step);

// A message box of a type, with the buttons offered; returns the button pressed. Without a
// caption it is captioned after its type ("Warning", "Error", "Information", "Confirm"; the
// application's name for Custom).
Button MessageDlg(const std::string& text, DlgType type, Buttons buttons, const std::string& caption = "",
                  Button defaultButton = Button::None);

// A Yes/No question; true for Yes.
bool AskYesNo(const std::string& text, const std::string& caption = "");

// The classic message box with its button set and icon; returns the button pressed.
Button MessageBox(const std::string& text, const std::string& caption, BoxButtons buttons,
                  BoxIcon icon = BoxIcon::None, Button defaultButton = Button::None);

// File pickers: the chosen file's path, "" when cancelled.
std::string OpenFile(const std::string& title, const std::string& initialDir, const std::string& filter,
                     int filterIndex = 1, const std::string& proposedName = "");
std::string SaveFile(const std::string& title, const std::string& initialDir, const std::string& filter,
                     int filterIndex = 1, const std::string& proposedName = "");
// A multi-select open dialog: the chosen files, none when cancelled.
std::vector<std::string> OpenFiles(const std::string& title, const std::string& initialDir,
                                   const std::string& filter, int filterIndex = 1);
// The font dialog preset with current: the chosen font, or nothing when cancelled.
std::optional<FontSpec> ChooseFont(const FontSpec& current);
// The search dialog; onFind runs at every "Find Next" until the dialog is closed.
void FindText(const FindRequest& request, const std::function<void(const FindStep&)>& onFind);
// The program chooser ("Open with..."): the program chosen, "" when cancelled.
std::string ChooseProgram(const std::string& file, bool useDefault);

// Folder picker: the chosen folder, "" when cancelled.
std::string PickFolder(const std::string& title, const std::string& initialDir);

// A one-line input box; the text entered, or nothing when cancelled.
std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                      const std::string& value = "");

// The print dialog showing the settings; true and the settings replaced when confirmed.
bool PrintDialog(PrintSettings& settings);

}  // namespace ui
