#pragma once
// Starting other programs: the shell's "open" of a file or folder with the desktop's default
// program, and starting a program with arguments. Both run the program on its own (a new
// session, nothing waits for it) and report only whether it could be started.
#include <string>
#include <vector>

namespace os {

// Starts program (a path, or a name looked up in PATH) with the arguments, in workingDir when
// given. False when it cannot be started (missing, not executable, bad folder).
bool StartProgram(const std::string& program, const std::vector<std::string>& args = {},
                  const std::string& workingDir = "");

// Opens the file or folder with the desktop's default program (xdg-open). False when the path
// does not exist or the opener cannot be started.
bool ShellOpen(const std::string& path);

// Opens a web address (http or https) with the desktop's web browser. False for another kind
// of address or when the opener cannot be started.
bool OpenUrl(const std::string& url);

// The desktop's plain-text editor: the program named by QUORVANE_TEXT_EDITOR when set, else
// the first of the usual desktop text editors found in PATH; "" when there is none.
std::string TextEditorProgram();

}  // namespace os
