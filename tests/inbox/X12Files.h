#pragma once
// Small X12 files for the intake tests: an ISA, the segments given, an IEA.
#include <initializer_list>
#include <string>

namespace intaketest {

inline const std::string kISA =
    "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       "
    "*240307*0905*^*00501*000000001*0*P*:~";

// The interchange on one line: the ISA, every segment ended by "~", the IEA.
inline std::string X12(std::initializer_list<std::string> segments) {
  std::string out = kISA;
  for (const std::string& s : segments) out += s + "~";
  return out + "IEA*1*000000001~";
}

// The same interchange one segment per line, as intake stores it: the ISA ended by CR, every
// further segment by LF.
inline std::string X12Lines(std::initializer_list<std::string> segments) {
  std::string out = kISA + "\r";
  for (const std::string& s : segments) out += s + "~\n";
  return out + "IEA*1*000000001~\n";
}

}  // namespace intaketest
