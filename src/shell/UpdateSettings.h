#pragma once
// The update server settings that Program Setup and the update check share.
#include <string>

// The port of the update server: 8080 until the settings are loaded, then 80 or 8080 as
// Program Setup's "Use Port 80 when downloading updates" says.
inline constexpr int kUpdatePortDefault = 8080;
inline constexpr int kUpdatePortAlternate = 80;
extern int gUpdatePort;

// The version of the program's own entry in the last update list read ("major.minor.release.
// build"); empty until an update check has read one. Program Setup shows it.
extern std::string EDIVersion;

// The folder of every update file on the server.
extern const std::string gUpdatePath;  // "/updates5/"

// The update server's host: the value "Update Host" of the registry key "Software\Quorvane";
// empty when none is set, and then there is no update server to ask.
inline constexpr const char* kUpdateHostKey = "Software\\Quorvane";
inline constexpr const char* kUpdateHostValue = "Update Host";
std::string UpdateHost();
// What the clerk is told when no update address is set: that none is, and where it is set.
std::string NoUpdateAddressText();

// "http://" + host + ":" + port + path (path starts with "/"): where a file of the update
// server is fetched from. Throws std::runtime_error with NoUpdateAddressText() when no update
// address is set.
std::string UpdateServerUrl(const std::string& path);
// UpdateServerUrl(gUpdatePath + fileName): where a file of the update folder is fetched from.
std::string UpdateFileUrl(const std::string& fileName);

// The name of the program's single-instance lock: the updater replaces the program only while
// nobody holds it.
inline constexpr const char* kProgramInstanceName = "MyMutex3";
