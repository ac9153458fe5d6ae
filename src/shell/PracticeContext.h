#pragma once
// The practice context: the process-wide values that say which practice database, EDI
// receiver, clearinghouse partner and submitter account this running copy works for, and
// the folders derived from them. The practice database module fills them while it is
// created; the main window's start-up timer completes the folders. Every subsystem reads
// them as plain variables. Folder values end with the path separator.
#include <string>

// Receiver values are "short" texts: at most 255 characters, a longer source value is cut.
inline constexpr std::size_t kShortTextLength = 255;
// What gSubmitterID holds for a receiver without "Submitter ID 1": it names the receiver's
// folders, but no clearinghouse knows it as a submitter.
inline constexpr const char* kBlankSubmitterID = "BLANKSUBMITTERID";
// True when id is a submitter ID: neither empty nor kBlankSubmitterID.
inline bool IsSubmitterID(const std::string& id) { return !id.empty() && id != kBlankSubmitterID; }

extern std::string gRootDataPath;        // Medisoft's root data folder
extern std::string gDataDir;             // the practice data folder
extern std::string gDataPath;            // gDataDir + "MWDDF.ADD", the practice data dictionary
extern std::string gReceiverCode;        // the EDI receiver (MWECR "Code")
extern std::string gPartner;             // the clearinghouse partner code ("Extra 1", CLAIMMD rule)
extern std::string gSubmitterID;         // "Submitter ID 1", "BLANKSUBMITTERID" when empty
extern std::string gSubmitterPassword;   // "Submitter Password 1"
extern std::string gFTPAddress;          // "FTPAddress"
extern std::string gTransmissionMode;    // "Transmission Mode"
extern std::string gReceiverFilePath;    // "FilePath"
extern std::string gAvailityCustID;      // "Extra 4" for AVAILITY receivers
extern std::string gUniquePracID;        // "Extra 5" for the listed submitter accounts
extern int gDataVersion;                 // MWOPT "Data Version Number"
extern bool gNoPartner;                  // the receiver has no partner code
extern std::string gAvailitySenderCode;  // GS02 of AVAILITY files ("Application_Sender_Code")
extern std::string gUserCode;            // the logged-in Medisoft user, upper case; empty without security
extern std::string gReportRoot;          // gRootDataPath + "Quorvane/"
extern std::string gReportDir;           // gReportRoot + partner + "_" + submitter + "/"
extern std::string gWorkRoot;            // the application-data folder + "Quorvane/"
extern std::string gWorkDir;             // gWorkRoot + partner + "_" + submitter + "/"

// The submitter accounts whose "Extra 5" is their unique practice ID, each written
// ";" + ID + ";" so that further IDs can be appended in the same form.
extern const std::string gUniquePracIDCareVuIDs;
extern const std::string gUniquePracIDAvailityIDs;

// The domain name of the CLAIMMD clearinghouse: an AVAILITY receiver whose FTP address
// holds it is served as CLAIMMD. kClaimMDDomain is the default; the value "ClaimMD Domain"
// of the registry key "Software\Quorvane" replaces it when set.
extern const std::string kClaimMDDomain;
std::string ClaimMDDomain();

// True when the text can be used as one folder or file name inside a folder of the system:
// no path separator ("/" or "\"), no "..", no ":" and no control character. The partner
// code, the submitter ID and the receiver code become such names.
bool UsableAsFolderName(const std::string& value);

// The folder step of every start-up tick: sets gWorkRoot, gWorkDir, gReportDir and
// gReportRoot and creates gWorkDir and gReportDir with its "Archive/". Only when gPartner and
// gSubmitterID are both set (and usable as folder names).
void CompleteFolders();
// The same with a given application-data folder; an empty one stands for a user without
// such a folder, whose work root is the program folder + "Quorvane/".
void CompleteFolders(const std::string& appDataDir);

// True when gPartner, gSubmitterID, gReportRoot and gWorkRoot are all set.
bool PracticeContextComplete();

// Clears every value (a new start; tests).
void ResetPracticeContext();
