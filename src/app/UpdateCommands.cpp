// The main window's update commands: the check from the menu, the tool bar and start-up, and
// the forced update offered by the "EDI Version" item.
#include <exception>
#include <string>

#include "app/MainWindow.h"
#include "platform/ui/Messages.h"
#include "shell/SelfUpdate.h"
#include "shell/SetupWindow.h"

void TfrmMain::CheckUpdates(bool doquiet) {
  bool updaterStarted = false;
  try {
    updaterStarted = ::CheckUpdates(doquiet);
  } catch (const std::exception& e) {
    ui::ShowMessage(std::string("The update check could not be completed: ") + e.what());
  }
  if (updaterStarted) EndProgram(0);
}

void TfrmMain::lblVersionClick() {
  if (ui::MessageDlg("Do you want to force update this program.", ui::DlgType::Information, ui::kYesNo) !=
      ui::Button::Yes)
    return;
  // The box stays ticked until Program Setup is shown again (its show unticks it): a forced
  // check that could not be completed leaves the next check forced too.
  frmSetup->cbForceUpdate->setChecked(true);
  CheckUpdates(true);
}
