/*
 * Turns the free functions for messages, questions and pickers into calls on one message service.
 * Each call looks up its receiver afresh: the installed service, or the desktop one while none is
 * installed. The installed pointer is the state they share; it is not owned here, so a service
 * must live for as long as it is installed. Message types, icons and button sets are translated on
 * the way, so that the service receives every message box as the same kind of question.
 */
#include "platform/ui/Messages.h"

#include <QCoreApplication>
#include <exception>
#include <new>

#include "platform/ui/DesktopMessages.h"

namespace ui {

namespace {
MessageService* installed = nullptr;

// Null for Custom tells MessageDlg to fall back to the application's name.
const char* TypeCaption(DlgType type) {
  switch (type) {
    case DlgType::Warning:
      return "Warning";
    case DlgType::Error:
      return "Error";
    case DlgType::Information:
      return "Information";
    case DlgType::Confirmation:
      return "Confirm";
    case DlgType::Custom:
      break;
  }
  return nullptr;
}

// A box without an icon becomes Custom, the type a Question also starts with.
DlgType TypeOfIcon(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Information:
      return DlgType::Information;
    case BoxIcon::Warning:
      return DlgType::Warning;
    case BoxIcon::Error:
      return DlgType::Error;
    case BoxIcon::Question:
      return DlgType::Confirmation;
    case BoxIcon::None:
      break;
  }
  return DlgType::Custom;
}

Buttons ButtonsOf(BoxButtons set) {
  switch (set) {
    case BoxButtons::OK:
      return kOK;
    case BoxButtons::OKCancel:
      return kOKCancel;
    case BoxButtons::YesNo:
      return kYesNo;
    case BoxButtons::YesNoCancel:
      return kYesNoCancel;
  }
  // Reached only by a value outside the enumeration; the box then still has a button to close it.
  return kOK;
}

FileRequest MakeRequest(const std::string& title, const std::string& initialDir, const std::string& filter,
                        int filterIndex, const std::string& proposedName) {
  return FileRequest{title, initialDir, filter, filterIndex, proposedName};
}
}  // namespace

// The set is a bit mask and remembers no order, so the fixed array supplies it. Cancel and Yes,
// given in that order, are bits 2 and 6 (4 + 64 = 68) and are listed as Yes, Cancel. None is not
// in the array and is never listed.
std::vector<Button> Buttons::List() const {
  static constexpr Button order[] = {Button::Yes,     Button::No,      Button::OK,     Button::Cancel,
                                     Button::Abort,   Button::Retry,   Button::Ignore, Button::All,
                                     Button::NoToAll, Button::YesToAll};
  std::vector<Button> list;
  for (Button b : order)
    if (Has(b)) list.push_back(b);
  return list;
}

MessageService& Service() { return installed ? *installed : DesktopService(); }

// The caller can hand the returned pointer back later to restore the earlier state; this also
// works for null, which stands for the desktop dialogs.
MessageService* InstallService(MessageService* service) {
  MessageService* previous = installed;
  installed = service;
  return previous;
}

std::string ApplicationTitle() {
  if (!QCoreApplication::instance()) return {};
  return QCoreApplication::applicationName().toStdString();
}

// bad_alloc is itself a std::exception, so its handler has to come first or the general one would
// show its bare what() text. Something thrown that is not a std::exception passes through to the
// caller. Work that step did before it threw is not undone.
bool ShowingErrors(const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (const std::bad_alloc&) {
    ShowMessage("The computer had no memory left to finish this. Close other programs and try again.");
    return false;
  } catch (const std::exception& e) {
    ShowMessage(e.what());
    return false;
  }
}

// Type and buttons keep the defaults of Question, Custom and OK alone, so the answer tells nothing
// and is dropped.
void ShowMessage(const std::string& text) {
  Question q;
  q.prompt = Prompt::Message;
  q.caption = ApplicationTitle();
  q.text = text;
  Service().Ask(q);
}

Button MessageDlg(const std::string& text, DlgType type, Buttons buttons, const std::string& caption,
                  Button defaultButton) {
  Question q;
  q.caption = caption;
  // The caller's caption wins, then the type's, then the application's name: an empty caption
  // gives "Warning" for a warning but the application's name for Custom.
  if (q.caption.empty()) {
    const char* typeCaption = TypeCaption(type);
    q.caption = typeCaption ? typeCaption : ApplicationTitle();
  }
  q.text = text;
  q.type = type;
  // An empty set would offer no button at all, so OK takes its place.
  q.buttons = buttons.Empty() ? kOK : buttons;
  q.defaultButton = defaultButton;
  return Service().Ask(q);
}

bool AskYesNo(const std::string& text, const std::string& caption) {
  Question q;
  q.caption = caption.empty() ? ApplicationTitle() : caption;
  q.text = text;
  q.type = DlgType::Confirmation;
  q.buttons = kYesNo;
  // Any answer other than Yes counts as no, including a Cancel or None from the service.
  return Service().Ask(q) == Button::Yes;
}

// An empty caption is passed on as it is, unlike in MessageDlg, which fills one in.
Button MessageBox(const std::string& text, const std::string& caption, BoxButtons buttons, BoxIcon icon,
                  Button defaultButton) {
  Question q;
  q.caption = caption;
  q.text = text;
  q.type = TypeOfIcon(icon);
  q.buttons = ButtonsOf(buttons);
  q.defaultButton = defaultButton;
  return Service().Ask(q);
}

std::string OpenFile(const std::string& title, const std::string& initialDir, const std::string& filter,
                     int filterIndex, const std::string& proposedName) {
  return Service().OpenFile(MakeRequest(title, initialDir, filter, filterIndex, proposedName));
}

std::string SaveFile(const std::string& title, const std::string& initialDir, const std::string& filter,
                     int filterIndex, const std::string& proposedName) {
  return Service().SaveFile(MakeRequest(title, initialDir, filter, filterIndex, proposedName));
}

std::vector<std::string> OpenFiles(const std::string& title, const std::string& initialDir,
                                   const std::string& filter, int filterIndex) {
  // Several files can be chosen, so no single name is proposed.
  return Service().OpenFiles(MakeRequest(title, initialDir, filter, filterIndex, ""));
}

std::optional<FontSpec> ChooseFont(const FontSpec& current) { return Service().ChooseFont(current); }

void FindText(const FindRequest& request, const std::function<void(const FindStep&)>& onFind) {
  Service().FindText(request, onFind);
}

std::string ChooseProgram(const std::string& file, bool useDefault) {
  return Service().ChooseProgram(file, useDefault);
}

std::string PickFolder(const std::string& title, const std::string& initialDir) {
  return Service().PickFolder(title, initialDir);
}

std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                      const std::string& value) {
  return Service().InputQuery(caption, prompt, value);
}

// The service writes into the caller's own object; a caller that must keep its old values passes a
// copy, as PrintSetup::Execute does.
bool PrintDialog(PrintSettings& settings) { return Service().PrintDialog(settings); }

}  // namespace ui
