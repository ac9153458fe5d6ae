// pavrin: the main block. Sets the application title, creates the program's windows in their
// start-up order and runs the window message loop until the main window closes or the program
// ends otherwise.
#include <QApplication>
#include <clocale>

#include "app/Startup.h"
#include "platform/os/CommandLine.h"
#include "platform/ui/AppControl.h"
#include "platform/ui/Pump.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Qt takes the clerk's regional settings into the C library when the application starts;
  // numbers in X12 files, settings and statements are written and read with a period.
  std::setlocale(LC_NUMERIC, "C");
  // Only the main window's closing ends the program; a hidden main window with another window
  // still open does not.
  QApplication::setQuitOnLastWindowClosed(false);
  os::SetCommandLine(argc, argv);
  ui::InstallPumpHook();

  const int rc = CreateWindows() ? ui::RunMessageLoop() : ui::ExitCode();
  DestroyWindows();
  return rc;
}
