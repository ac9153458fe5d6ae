#pragma once
// The main window's one-shot utilities on the practice data and the program's own settings.
// Each asks what it needs, runs its statement of the practice database module and reports.
// Database errors reach the caller; the practice keeps what it had before the failing step.
#include <functional>
#include <string>

#include "shell/PracticeManagement.h"

// The "Program File" of the EDI receivers this program serves: the upper-cased file name of its
// running executable, which the claim build and the receiver list select by.
std::string RunningProgramFile();
// The "Program File" of the receivers of the older versions (the second: the 4010 program's).
inline constexpr const char* kV3ProgramFile = "OSTREL.EXE";
inline constexpr const char* kV3ProgramFile4010 = "OSTREL3.EXE";

// "Update Insurance for PPN" (AVAILITY receivers only; any other partner: nothing, no question):
// asks whether to add "FY FPPN22" to the carriers' "EMC Extra 2", then whether to overwrite the
// values there; No writes only the carriers without one. Returns what was done, in a sentence
// for the status bar: how many carriers were written, or that another partner's receiver
// changes nothing; "" when the clerk declined.
std::string UpdateInsuranceForPPN(TfrmPracticeManagement& pm, const std::string& partner);
// "Update v3 receivers to V4": the receivers of the older program versions get this program.
void UpdateV3ReceiversToV4(TfrmPracticeManagement& pm);
// "Fix G2 qualifiers for loop 2010BB": legacy qualifiers G2 of provider and practice EDI rules
// become G5, as one change on the utility connection, which is disconnected afterwards.
void FixG2Qualifiers(TfrmPracticeManagement& pm);
// "Remove Grid Settings": asks, then forgets the stored grid layouts of the report inbox, the
// 835 viewer and the 835 auto-posting window.
void RemoveGridSettings();
// "Set ICD10 Effective Dates": asks, then every carrier to ICD-10 from 10/1/2015 (UpdateDiagVer).
void SetICD10EffectiveDates(TfrmPracticeManagement& pm);

// The address of the program's online support web site: the value "Online Support" of the
// registry key "Software\Quorvane"; empty when the workstation has none set up.
std::string OnlineSupportUrl();
// "Online Help": opens the support web site with open (the desktop's web browser); an address
// that is not set up, or a browser that cannot be started, is told to the clerk.
void OpenOnlineSupport(const std::function<bool(const std::string&)>& open);
