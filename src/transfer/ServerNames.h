#pragma once
// The clearinghouses' fixed servers. Their host names are configuration of the workstation:
// the registry key "Software\Quorvane\Servers" holds one string value per server, named as
// below. A transfer that needs a server whose value is not set names the value in a message
// and tries nothing.
#include <string>

inline constexpr const char* kServersKey = "Software\\Quorvane\\Servers";

namespace servers {
// Default servers of the partner codes, used when the receiver has no FTP address: one per
// code, or a production and a test server chosen by the transmission mode.
inline constexpr const char* kAvailityProduction = "AVAILITY Production";
inline constexpr const char* kAvailityTest = "AVAILITY Test";
inline constexpr const char* kClaimMD = "CLAIMMD";
inline constexpr const char* kOfficeAlly = "OFFICEALLY";
inline constexpr const char* kJopariProduction = "JOPARI Production";
inline constexpr const char* kJopariTest = "JOPARI Test";
inline constexpr const char* kCapario = "CAPARIO";
inline constexpr const char* kZirMed = "ZIRMED";
inline constexpr const char* kMDOnline = "MDONLINE";
inline constexpr const char* kNavicure = "NAVICURE";
inline constexpr const char* kRealMed = "REALMED";
inline constexpr const char* kTmhpProduction = "TMHP Production";
inline constexpr const char* kTmhpTest = "TMHP Test";
inline constexpr const char* kAta = "ATA";
inline constexpr const char* kP2PProduction = "P2PLINK Production";
inline constexpr const char* kP2PTest = "P2PLINK Test";
// Servers the transfer methods fall back on when they are given no host.
inline constexpr const char* kIPlexus = "IPLEXUS";
inline constexpr const char* kWCEDI = "WCEDI";
inline constexpr const char* kPracticeInsight = "PRACTICEINSIGHT";
inline constexpr const char* kWCMBP = "WCMBP";
inline constexpr const char* kIngenix = "INGENIX";
inline constexpr const char* kGatewayEDI = "GATEWAYEDI";
// Two-server choices: the PGP server for connection type 4, the other for every other type.
inline constexpr const char* kCareVu = "CAREVU";
inline constexpr const char* kCareVuPgp = "CAREVU PGP";
inline constexpr const char* kClaimsNet = "CLAIMSNET";
inline constexpr const char* kClaimsNetPgp = "CLAIMSNET PGP";
inline constexpr const char* kEns = "ENS";
inline constexpr const char* kEnsPgp = "ENS PGP";
// CLAIMMD's own transfer server: a CLAIMMD host of this name is reached on port 22, any
// other CLAIMMD host on port 9922.
inline constexpr const char* kClaimMDTransfer = "CLAIMMD Transfer";
// Download-only servers: PaySpan's remittances, Aetna's EDI server (a receiver whose FTP
// address names it also downloads from it), and the state immunization registry.
inline constexpr const char* kPaySpan = "PAYSPAN";
inline constexpr const char* kAetna = "AETNA";
inline constexpr const char* kImmTrac = "IMMTRAC";
}  // namespace servers

// The host name stored under the value; empty when it is not set.
std::string ServerName(const std::string& value);
// As ServerName; a value that is not set is named in a message ("... nothing was
// transferred") and empty returned.
std::string RequireServer(const std::string& value);
