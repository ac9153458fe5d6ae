#pragma once
// Whether a file is a program this machine runs: checked before a downloaded program replaces
// the installed one.
#include <string>

namespace os {

// True when the file is an ELF executable (or position-independent executable) of this
// machine's word size, byte order and processor, judged by the running program's own header.
// False otherwise, with the reason in why, worded to follow "<the file> is ": "not a program
// (no ELF header)", "a program for another processor" ...
bool IsProgramForThisMachine(const std::string& path, std::string& why);

}  // namespace os
