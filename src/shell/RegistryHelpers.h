#pragma once
// The few registry values the system reads and writes, all under the current user (the
// registry stand-in of platform/os/Registry.h). A missing key or value reads as empty; the
// readers never raise.
#include <string>

// "Root Data Path" and "Current Practice" of Software\Medisoft.
std::string GetMedisoftRootDataPath();
std::string GetMedisoftCurrentPractice();
// The receiver code remembered for a data dictionary path under Software\Medisoft\EMC Receiver.
std::string ReadEMCReceiver(const std::string& dataPath);

// The writers report a registry that cannot be written in a message and return false.
// Remembers the receiver code for the data dictionary path (creating the key when missing).
bool WriteEMCReceiver(const std::string& dataPath, const std::string& receiverCode);
// Stores the chosen modem as "Modem" of Software\Quorvane; an empty text clears the choice.
bool SaveModemSetting(const std::string& modem);
// Deletes Software\Quorvane\<subKey> with its values and sub keys, and the value named like its
// last step in the key above it: a grid's stored layout ("frm835View\GridSettings" is the
// value "GridSettings" of the key "frm835View"). An empty sub key deletes nothing.
bool EraseProductRegSection(const std::string& subKey);

// The user's application-data and documents folders, ending with the separator: the
// Explorer "Shell Folders" values "AppData" and "Personal" when the registry holds them,
// else the desktop's own folders. The documents folder is where the file dialogs start: when it
// does not exist, the user's home folder is given instead.
std::string GetAppDataDir();
std::string GetMyDocumentsDir();
