#include "shell/LoginWindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QValidator>

#include "shell/PracticeContext.h"

TfrmLogin* frmLogin = nullptr;

namespace {

// Turns whatever is typed or pasted into upper case as it enters the edit.
class UpperCaseInput : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

std::string Upper(const QLineEdit* edit) { return edit->text().toUpper().toStdString(); }

std::string WithoutTrailingBlanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

bool UserMayLogIn(db::DataSet& users, const std::string& userCode, const std::string& password) {
  if (userCode.empty() || users.IsEmpty()) return false;
  users.First();
  users.Locate({"Code"}, {db::Value(userCode)});
  // A failed Locate stays on the first row, whose code then differs.
  if (WithoutTrailingBlanks(users.FieldByName("Code").AsString()) != userCode) return false;
  return WithoutTrailingBlanks(users.FieldByName("Password").AsString()) == password;
}

TfrmLogin::TfrmLogin(QWidget* parent) : ui::Form(parent) {
  setObjectName("frmLogin");
  setWindowTitle("Login");
  auto* form = new QFormLayout(this);

  Label1 = new QLabel("User Name", this);
  Label1->setObjectName("Label1");
  edtUserName = new QLineEdit(this);
  edtUserName->setObjectName("edtUserName");
  edtUserName->setValidator(new UpperCaseInput(edtUserName));
  Label1->setBuddy(edtUserName);
  form->addRow(Label1, edtUserName);

  Label2 = new QLabel("Password:", this);
  Label2->setObjectName("Label2");
  mePassword = new QLineEdit(this);
  mePassword->setObjectName("mePassword");
  mePassword->setValidator(new UpperCaseInput(mePassword));
  mePassword->setEchoMode(QLineEdit::Password);
  mePassword->setStyleSheet("QLineEdit { lineedit-password-character: 42; }");  // "*"
  Label2->setBuddy(mePassword);
  form->addRow(Label2, mePassword);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  Button1 = new QPushButton("OK", this);
  Button1->setObjectName("Button1");
  Button1->setDefault(true);
  Button2 = new QPushButton("Cancel", this);
  Button2->setObjectName("Button2");
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  form->addRow(buttons);

  Action1 = new QAction(this);
  Action1->setObjectName("Action1");
  Action1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
  Action1->setShortcutContext(Qt::WindowShortcut);
  addAction(Action1);

  connect(Button1, &QPushButton::clicked, this, [this] { SetModalResult(ui::ModalResult::OK); });
  connect(Button2, &QPushButton::clicked, this, &TfrmLogin::Button2Click);
  connect(Action1, &QAction::triggered, this, &TfrmLogin::Action1Execute);
}

void TfrmLogin::showEvent(QShowEvent* event) {
  CenterOnScreen();
  ui::Form::showEvent(event);
  FormShow();
}

void TfrmLogin::FormShow() { edtUserName->setFocus(); }

void TfrmLogin::Button2Click() {
  edtUserName->clear();
  mePassword->clear();
  SetModalResult(ui::ModalResult::Cancel);
}

void TfrmLogin::reject() { Button2Click(); }

void TfrmLogin::Action1Execute() {
  mePassword->setText(QString::fromStdString(afPassword));
  edtUserName->setText(kServiceUserName);
  Button1->click();
}

LoginOutcome TfrmLogin::LogIn(bool useSecurity, db::Query& qrySecurity) {
  gUserCode.clear();
  if (!useSecurity) return {};
  qrySecurity.Open();
  if (qrySecurity.IsEmpty()) return {};  // Medisoft has no users: nobody to log in as

  const bool confirmed = ShowModal() == ui::ModalResult::OK;
  const std::string userCode = Upper(edtUserName);
  // Cancel empties both edits, which would "find" a user with an empty code and password: only
  // a window closed with OK can log in.
  if (!confirmed || !UserMayLogIn(qrySecurity, userCode, Upper(mePassword))) return {true, true};
  gUserCode = userCode;
  return {false, true};
}
