#pragma once
// Ending the program in an orderly way. Terminate asks the message loop to end; the main
// block creates no further window once it is set, and every loop that waits for something
// while processing window messages stops waiting.
#include <functional>

namespace ui {

// The exit code of a start that ends because it cannot complete.
inline constexpr int kStartFailed = 1;

void Terminate(int exitCode = 0);
bool Terminated();
int ExitCode();
// Runs the program's message loop until Terminate; returns the exit code.
int RunMessageLoop();

// Forgets an earlier Terminate (a new start in the same process: tests).
void ResetTerminated();

// Processes pending window messages until done() holds or the program is ending; true when
// done() holds. Never busy-spins: waits briefly for new messages between checks.
bool WaitProcessingMessages(const std::function<bool()>& done);

}  // namespace ui
