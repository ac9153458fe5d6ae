#include "platform/ui/DesktopMessages.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QHash>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <stdexcept>

#include "platform/ui/Form.h"

namespace ui {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Dialogs need the widget application; a program without one must not reach them.
QWidget* DialogParent(const std::string& what) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    throw std::logic_error("A dialog was asked for without a running application: " + what);
  return QApplication::activeWindow();
}

QMessageBox::Icon IconOf(Prompt prompt, DlgType type) {
  if (prompt == Prompt::Message) return QMessageBox::NoIcon;
  switch (type) {
    case DlgType::Warning:
      return QMessageBox::Warning;
    case DlgType::Error:
      return QMessageBox::Critical;
    case DlgType::Information:
      return QMessageBox::Information;
    case DlgType::Confirmation:
      return QMessageBox::Question;
    case DlgType::Custom:
      break;
  }
  return QMessageBox::NoIcon;
}

struct ButtonLook {
  const char* text;
  QMessageBox::ButtonRole role;
};

ButtonLook LookOf(Button b) {
  switch (b) {
    case Button::Yes:
      return {"&Yes", QMessageBox::YesRole};
    case Button::No:
      return {"&No", QMessageBox::NoRole};
    case Button::OK:
      return {"OK", QMessageBox::AcceptRole};
    case Button::Cancel:
      return {"Cancel", QMessageBox::RejectRole};
    case Button::Abort:
      return {"&Abort", QMessageBox::RejectRole};
    case Button::Retry:
      return {"&Retry", QMessageBox::AcceptRole};
    case Button::Ignore:
      return {"&Ignore", QMessageBox::AcceptRole};
    case Button::All:
      return {"&All", QMessageBox::YesRole};
    case Button::NoToAll:
      return {"N&o to All", QMessageBox::NoRole};
    case Button::YesToAll:
      return {"Yes to &All", QMessageBox::YesRole};
    case Button::None:
      break;
  }
  return {"OK", QMessageBox::AcceptRole};
}

// The button a box closed without a click (Escape) stands for.
Button EscapeButton(Buttons buttons) {
  for (Button b : {Button::Cancel, Button::No, Button::Abort, Button::OK})
    if (buttons.Has(b)) return b;
  return buttons.List().front();
}

class Desktop : public MessageService {
 public:
  Button Ask(const Question& q) override {
    QMessageBox box(DialogParent(q.text));
    box.setWindowTitle(Q(q.caption));
    box.setText(Q(q.text));
    box.setTextFormat(Qt::PlainText);
    box.setIcon(IconOf(q.prompt, q.type));
    const std::vector<Button> offered = q.buttons.List();
    QHash<QAbstractButton*, Button> pressed;
    for (Button b : offered) {
      const ButtonLook look = LookOf(b);
      QPushButton* button = box.addButton(QString::fromUtf8(look.text), look.role);
      pressed.insert(button, b);
      if (b == (q.defaultButton == Button::None ? offered.front() : q.defaultButton))
        box.setDefaultButton(button);
      if (b == EscapeButton(q.buttons)) box.setEscapeButton(button);
    }
    box.exec();
    return pressed.value(box.clickedButton(), EscapeButton(q.buttons));
  }

  std::string OpenFile(const FileRequest& r) override { return PickFile(r, false); }
  std::string SaveFile(const FileRequest& r) override { return PickFile(r, true); }

  std::string PickFolder(const std::string& title, const std::string& initialDir) override {
    const QString dir = QFileDialog::getExistingDirectory(DialogParent(title), Q(title), Q(initialDir));
    return dir.isEmpty() ? std::string() : QDir::toNativeSeparators(dir).toStdString();
  }

  std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                        const std::string& value) override {
    bool ok = false;
    const QString text =
        QInputDialog::getText(DialogParent(prompt), Q(caption), Q(prompt), QLineEdit::Normal, Q(value), &ok);
    if (!ok) return std::nullopt;
    return text.toStdString();
  }

  bool PrintDialog(PrintSettings& settings) override {
    QPrinter printer(QPrinter::HighResolution);
    ConfigurePrinter(printer, settings);
    QPrintDialog dialog(&printer, DialogParent("print dialog"));
    if (dialog.exec() != QDialog::Accepted) return false;
    settings = SettingsOf(printer);
    return true;
  }

  ModalResult ShowModal(Form& form) override { return form.RunModal(); }

  std::vector<std::string> OpenFiles(const FileRequest& r) override {
    QFileDialog dialog(DialogParent(r.title), Q(r.title), Q(r.initialDir));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    SetFilters(dialog, r);
    std::vector<std::string> chosen;
    if (dialog.exec() != QDialog::Accepted) return chosen;
    for (const QString& f : dialog.selectedFiles()) chosen.push_back(QDir::toNativeSeparators(f).toStdString());
    return chosen;
  }

  std::optional<FontSpec> ChooseFont(const FontSpec& current) override {
    QFont font(Q(current.name), current.size > 0 ? current.size : -1);
    font.setBold(current.bold);
    font.setItalic(current.italic);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, DialogParent("font dialog"));
    if (!ok) return std::nullopt;
    return FontSpec{chosen.family().toStdString(), chosen.pointSize(), chosen.bold(), chosen.italic()};
  }

  void FindText(const FindRequest& r, const std::function<void(const FindStep&)>& onFind) override {
    QDialog dialog(DialogParent(r.title));
    dialog.setWindowTitle(Q(r.title.empty() ? "Find" : r.title));
    auto* layout = new QVBoxLayout(&dialog);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Find what:", &dialog));
    auto* text = new QLineEdit(Q(r.text), &dialog);
    row->addWidget(text);
    layout->addLayout(row);
    auto* up = new QRadioButton("&Up", &dialog);
    auto* down = new QRadioButton("&Down", &dialog);
    (r.down ? down : up)->setChecked(true);
    if (r.offerDirection) {
      auto* directions = new QHBoxLayout;
      directions->addWidget(new QLabel("Direction:", &dialog));
      directions->addWidget(up);
      directions->addWidget(down);
      layout->addLayout(directions);
    } else {
      up->hide();
      down->hide();
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
    QPushButton* next = buttons->addButton("Find &Next", QDialogButtonBox::ActionRole);
    next->setDefault(true);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(next, &QPushButton::clicked, &dialog, [&] {
      if (!text->text().isEmpty()) onFind(FindStep{text->text().toStdString(), down->isChecked()});
    });
    dialog.exec();
  }

  std::string ChooseProgram(const std::string& file, bool useDefault) override {
    // The default program first, then the viewers found on this computer; the clerk may also
    // type a program of their own.
    static const char* const kViewers[] = {"evince", "okular", "atril", "qpdfview", "mupdf", "xpdf",
                                           "firefox", "chromium", "libreoffice"};
    QStringList programs;
    if (useDefault) programs << "xdg-open";
    for (const char* viewer : kViewers)
      if (!QStandardPaths::findExecutable(viewer).isEmpty()) programs << viewer;
    bool ok = false;
    const QString chosen = QInputDialog::getItem(DialogParent(file), "Open with", Q("Open " + file + " with:"),
                                                 programs, 0, true, &ok);
    return ok ? chosen.trimmed().toStdString() : std::string();
  }

 private:
  static void SetFilters(QFileDialog& dialog, const FileRequest& r) {
    QStringList filters;
    for (const std::string& f : NameFilters(r.filter)) filters << Q(f);
    if (!filters.isEmpty()) {
      dialog.setNameFilters(filters);
      if (r.filterIndex >= 1 && r.filterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(r.filterIndex - 1));
    }
  }

  std::string PickFile(const FileRequest& r, bool save) {
    QFileDialog dialog(DialogParent(r.title), Q(r.title), Q(r.initialDir));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    SetFilters(dialog, r);
    if (!r.proposedName.empty()) dialog.selectFile(Q(r.proposedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().front()).toStdString();
  }
};

}  // namespace

MessageService& DesktopService() {
  static Desktop desktop;
  return desktop;
}

std::vector<std::string> NameFilters(const std::string& filter) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  while (start <= filter.size() && !filter.empty()) {
    const auto bar = filter.find('|', start);
    parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::vector<std::string> filters;
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    std::string mask = i + 1 < parts.size() ? parts[i + 1] : "*";
    std::string patterns;
    std::string::size_type from = 0;
    while (from <= mask.size()) {
      const auto semi = mask.find(';', from);
      std::string one = mask.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
      // "*.*" means every file; on this system names need not contain a dot.
      if (one == "*.*") one = "*";
      if (!one.empty()) patterns += (patterns.empty() ? "" : " ") + one;
      if (semi == std::string::npos) break;
      from = semi + 1;
    }
    if (patterns.empty()) patterns = "*";
    // A description that shows its own mask ("Text (*.txt)") gets the converted one instead.
    std::string description = parts[i];
    const auto open = description.rfind('(');
    if (open != std::string::npos && !description.empty() && description.back() == ')') {
      description.erase(open);
      while (!description.empty() && description.back() == ' ') description.pop_back();
    }
    filters.push_back(description + " (" + patterns + ")");
  }
  return filters;
}

}  // namespace ui
