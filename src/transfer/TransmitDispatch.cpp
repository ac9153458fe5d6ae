// Sending one claim file and downloading the waiting reports: the receiver's clearinghouse
// partner code chooses the transfer method of the transfer window, and Connection Setup, the
// claim options and the receiver row give its login, server, folders and options as they are
// at the moment of the call.
#include <charconv>
#include <functional>
#include <string>
#include <vector>

#include "claims/ClaimOptionsWindow.h"
#include "platform/os/Strings.h"
#include "platform/ui/Messages.h"
#include "shell/PathHelpers.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "shell/SetupWindow.h"
#include "transfer/ConnectionSetupWindow.h"
#include "transfer/ElectronicClaimsWindow.h"
#include "transfer/ServerNames.h"
#include "transfer/TransferWindow.h"

namespace {

constexpr const char* kNotSent = "The file was not sent.";
constexpr const char* kComponentNotSetUp = "The FTP component is not setup.";
constexpr const char* kComponentsDisabled = "FTP components are not setup. FTP is disabled";

// The values every call is made with.
struct Args {
  std::string infile, user, passw, ftpadd, inpath, trntyp;
  int passve = 0;
  int encryption = 0;
};

// The default servers of the partner codes: one server, or production and test.
struct DefaultServer {
  const char* code;
  const char* production;
  const char* test;  // nullptr: the production server for either mode
};

constexpr DefaultServer kDefaultServers[] = {
    {"AVAILITY", servers::kAvailityProduction, servers::kAvailityTest},
    {"CLAIMMD", servers::kClaimMD, nullptr},
    {"OFFICEALLY", servers::kOfficeAlly, nullptr},
    {"JOPARI", servers::kJopariProduction, servers::kJopariTest},
    {"CAPARIO", servers::kCapario, nullptr},
    {"ZIRMED", servers::kZirMed, nullptr},
    {"MDONLINE", servers::kMDOnline, nullptr},
    {"NAVICURE", servers::kNavicure, nullptr},
    {"REALMED", servers::kRealMed, nullptr},
    {"TMHP", servers::kTmhpProduction, servers::kTmhpTest},
    {"ATA", servers::kAta, nullptr},
    {"P2PLINK", servers::kP2PProduction, servers::kP2PTest},
};

std::string Text(QLineEdit* edit) { return edit ? edit->text().toStdString() : std::string(); }

std::string TransmissionModeBox() { return frm837 ? frm837->cbxTransMode->currentText().toStdString() : std::string(); }

std::string ReceiverColumn(const std::string& column) {
  return frmPracticeManagement ? frmPracticeManagement->EDIRecText(column) : std::string();
}

// The host by the host rule: the receiver's FTP address, else the code's default server
// (production or test by the transmission mode). ok is false when the default server is not
// configured; its value is named in a message unless quiet.
std::string Host(bool& ok, bool quiet = false) {
  ok = true;
  std::string host = Text(frmFTPSetup->edtFTPAddress);
  if (!host.empty()) return host;
  for (const DefaultServer& d : kDefaultServers) {
    if (gPartner != d.code) continue;
    const bool production = TransmissionModeBox() == "Production";
    const char* value = production || !d.test ? d.production : d.test;
    host = quiet ? ServerName(value) : RequireServer(value);
    ok = !host.empty();
    break;
  }
  return host;
}

// CAREVU's port: 22 when the receiver's "FTPPort" says exactly that, else 2022.
int CareVuPort() { return os::Trim(ReceiverColumn("FTPPort")) == "22" ? 22 : 2022; }

// WCMBP's port: the receiver's "FTPPort" as a whole number, 1026 when it is empty. A value
// that is no port is named in a message and false returned.
bool WCMBPPort(int& port) {
  const std::string text = os::Trim(ReceiverColumn("FTPPort"));
  if (text.empty()) {
    port = 1026;
    return true;
  }
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, port);
  if (ec != std::errc() || ptr != end || port < 0 || port > 65535) {
    ui::ShowMessage("The receiver's FTP port \"" + text +
                    "\" is not a whole number from 0 to 65535, so nothing was transferred.");
    return false;
  }
  return true;
}

int WCMBPTest() { return ReceiverColumn("Transmission Mode") == "Production" ? 0 : 1; }

std::string Attachments() { return frmSetup ? Text(frmSetup->edtAttachments) : std::string(); }

using Call = std::function<bool(TfrmFtp&, const Args&)>;

struct Route {
  const char* code;
  Call call;
};

// The upload methods, in the order the codes are tested.
const std::vector<Route>& Uploads() {
  static const std::vector<Route> routes = {
      {"AVAILITY", [](TfrmFtp& f, const Args& a) { return f.ftpAVAILITY(a.infile, a.user, a.passw, a.ftpadd, a.inpath, a.passve); }},
      {"OFFICEALLY",
       [](TfrmFtp& f, const Args& a) { return f.ftpOfficeAlly(a.infile, a.user, a.passw, a.ftpadd, "", a.inpath, 2, a.passve); }},
      {"JOPARI", [](TfrmFtp& f, const Args& a) { return f.ftpJopari(a.infile, a.user, a.passw, a.ftpadd, a.inpath, a.passve); }},
      {"CLAIMMD",
       [](TfrmFtp& f, const Args& a) {
         return f.ftpClaimMD(a.infile, a.user, a.passw, a.ftpadd, a.inpath, gReceiverFilePath, a.passve);
       }},
      {"IPLEXUS", [](TfrmFtp& f, const Args& a) { return f.ftpIPlexus(a.infile, a.user, a.passw, a.ftpadd, a.inpath, a.passve); }},
      {"CAPARIO",
       [](TfrmFtp& f, const Args& a) { return f.ftpCAPARIO(a.infile, a.user, a.passw, a.ftpadd, a.inpath, "837", a.passve); }},
      {"WCEDI",
       [](TfrmFtp& f, const Args& a) {
         return f.ftpWCEDI(a.infile, a.user, a.passw, a.ftpadd, a.trntyp, a.inpath, Attachments(), a.encryption,
                           a.passve, 22);
       }},
      {"PRACTICEINSIGHT",
       [](TfrmFtp& f, const Args& a) {
         return f.ftpPINSIGHT(a.infile, a.user, a.passw, a.ftpadd, a.inpath, a.encryption, a.passve);
       }},
      {"ZIRMED",
       [](TfrmFtp& f, const Args& a) { return f.ftpZirMed(a.infile, a.user, a.passw, a.ftpadd, a.inpath, a.encryption, a.passve); }},
      {"MDONLINE", [](TfrmFtp& f, const Args& a) { return f.ftpMDOnline(a.infile, a.user, a.passw, a.ftpadd, a.inpath, a.passve); }},
      {"CAREVU",
       [](TfrmFtp& f, const Args& a) {
         return f.ftpCareVu(a.infile, a.user, a.passw, a.ftpadd, a.trntyp, a.inpath, a.encryption, a.passve, CareVuPort());
       }},
      {"WCMBP",
       [](TfrmFtp& f, const Args& a) {
         int port = 0;
         return WCMBPPort(port) && f.ftpWCMBP(a.infile, a.user, a.passw, a.ftpadd, a.inpath, WCMBPTest(), 0, port);
       }},
      {"NAVICURE",
       [](TfrmFtp& f, const Args& a) {
         return f.ftpNavicure(a.infile, a.user, a.passw, a.ftpadd, a.trntyp, a.inpath, a.encryption, a.passve, 22);
       }},
      {"REALMED",
       [](TfrmFtp& f, const Args& a) {
         return f.ftpRealMed(a.infile, a.user, a.passw, a.ftpadd, "837", a.inpath, ReceiverColumn("Extra 2"),
                             TransmissionModeBox(), a.encryption, a.passve);
       }},
      {"INGENIX",
       [](TfrmFtp& f, const Args& a) {
         return f.ftpIngenix(a.infile, a.user, a.passw, a.ftpadd, a.trntyp, a.inpath, a.encryption, a.passve);
       }},
      {"TMHP", [](TfrmFtp& f, const Args& a) { return f.ftpTMHP(a.infile, a.user, a.passw, a.ftpadd, a.inpath, a.passve); }},
      {"ATA", [](TfrmFtp& f, const Args& a) { return f.ftpATA(a.infile, a.user, a.passw, a.ftpadd, a.inpath, a.passve); }},
      {"ENS",
       [](TfrmFtp& f, const Args& a) { return f.ftpENS(a.infile, a.user, a.passw, a.ftpadd, a.inpath, a.encryption, a.passve); }},
      {"GATEWAYEDI",
       [](TfrmFtp& f, const Args& a) { return f.ftpGEDI(a.infile, a.user, a.passw, a.ftpadd, a.inpath, a.encryption, a.passve); }},
      {"P2PLINK",
       [](TfrmFtp& f, const Args& a) {
         return f.ftpP2P(a.infile, a.user, a.passw, a.ftpadd, a.trntyp, a.inpath, gReceiverFilePath, a.encryption,
                         a.passve);
       }},
  };
  return routes;
}

// How a download method is called when the transfer component cannot be used.
enum class Unusable { Skip, Warn, Call };

struct DownloadRoute {
  const char* code;
  Unusable unusable;
  Call call;
};

// The download methods, in the order the codes are tested. A download run passes no claim
// file and no claim type.
const std::vector<DownloadRoute>& Downloads() {
  static const std::vector<DownloadRoute> routes = [] {
    std::vector<DownloadRoute> r;
    auto upload = [](const char* code) {
      for (const Route& route : Uploads())
        if (std::string(route.code) == code) return route.call;
      return Call();
    };
    for (const char* code : {"AVAILITY", "CLAIMMD", "OFFICEALLY", "JOPARI", "IPLEXUS"})
      r.push_back({code, Unusable::Skip, upload(code)});
    r.push_back({"CAPARIO", Unusable::Skip, [](TfrmFtp& f, const Args& a) {
                   return f.ftpCAPARIO("", a.user, a.passw, a.ftpadd, a.inpath, "", a.passve);
                 }});
    for (const char* code : {"PRACTICEINSIGHT", "ZIRMED", "GATEWAYEDI"}) r.push_back({code, Unusable::Skip, upload(code)});
    for (const char* code : {"NAVICURE", "CAREVU", "WCMBP"}) r.push_back({code, Unusable::Warn, upload(code)});
    for (const char* code : {"P2PLINK", "WCEDI", "ENS", "TMHP", "ATA"}) r.push_back({code, Unusable::Skip, upload(code)});
    r.push_back({"CLAIMSNET", Unusable::Skip, [](TfrmFtp& f, const Args& a) {
                   return f.ftpCLAIMSNET("", a.user, a.passw, a.ftpadd, "", a.inpath, a.encryption, a.passve);
                 }});
    // RealMed's download is left out while "Do not download Reports." is ticked (below).
    r.push_back({"REALMED", Unusable::Call, upload("REALMED")});
    r.push_back({"MDONLINE", Unusable::Call, upload("MDONLINE")});
    return r;
  }();
  return routes;
}

Args CommonArgs() {
  Args a;
  a.user = gSubmitterID;
  a.passw = gSubmitterPassword;
  a.inpath = gWorkDir;
  a.passve = frmFTPSetup->chkPassiveFTP->isChecked() ? 1 : 0;
  a.encryption = frmFTPSetup->rgEncryptionType->ItemIndex();
  return a;
}

}  // namespace

bool Tfrm837Claims::TransmitClaims(const std::string& filename) {
  bool result = false;
  const int encryption = frmFTPSetup->rgEncryptionType->ItemIndex();
  if (encryption >= 0 && encryption < 3) {
    frmFtp->ftpConn.Passive = !frmFTPSetup->chkPassiveFTP->isChecked();
    for (const Route& route : Uploads()) {
      if (gPartner != route.code) continue;
      if (!frmFtp->SetupFTP()) {
        ui::ShowMessage(kComponentNotSetUp);
        break;
      }
      if (filename.empty()) break;
      bool hostOk = true;
      Args a = CommonArgs();
      a.infile = filename;
      a.trntyp = std::string(1, rgClaimType->ItemIndex() == 1 ? 'I' : 'P');
      a.ftpadd = Host(hostOk);
      if (hostOk) result = route.call(*frmFtp, a);
      break;
    }
  }
  if (!result) ui::ShowMessage(kNotSent);
  return result;
}

void Tfrm837Claims::ReceiveOnly() {
  if (frmFTPSetup->rgEncryptionType->ItemIndex() < 0) frmFTPSetup->rgEncryptionType->SetItemIndex(0);
  if (PointERAExport) PointERAExport(IncludeSlashUpper(Text(frmSetup ? frmSetup->edtERAExport : nullptr)));
  const Args common = CommonArgs();

  int paySpanCount = 0;
  const std::string paySpanUser = Text(frmFTPSetup->edtPayspanUser);
  if (!paySpanUser.empty()) {
    const std::string server = RequireServer(servers::kPaySpan);
    if (!server.empty()) {
      frmFtp->ftpPAYSPAN(paySpanUser, Text(frmFTPSetup->edtPaySpanPwd), server, gWorkDir, common.passve);
      paySpanCount = frmFtp->gFileCount;
    }
  }

  const bool usable = frmFtp->SetupFTP();
  if (!usable) ui::ShowMessage(kComponentNotSetUp);
  bool hostOk = true;
  Args a = common;
  // CLAIMMD downloads from the default server of its uploads too. A default server that is
  // not configured is named only when the partner's download is about to run.
  a.ftpadd = Host(hostOk, true);

  // A receiver whose FTP address is Aetna's EDI server also downloads from it.
  int aetnaCount = 0;
  const std::string aetna = ServerName(servers::kAetna);
  if (usable && !aetna.empty() && os::LowerAscii(a.ftpadd) == os::LowerAscii(aetna)) {
    frmFtp->ftpAETNA("", a.user, a.passw, a.ftpadd, a.inpath, a.encryption);
    aetnaCount = frmFtp->gFileCount;
  }

  int partnerCount = 0;
  bool partnerReceived = false;
  for (const DownloadRoute& route : Downloads()) {
    if (gPartner != route.code) continue;
    if (!usable && route.unusable != Unusable::Call) {
      if (route.unusable == Unusable::Warn) ui::ShowMessage(kComponentsDisabled);
      break;
    }
    if (gPartner == "REALMED" && frmFTPSetup->cbNoDownload->isChecked()) break;
    if (!hostOk) {
      Host(hostOk);
      break;
    }
    // A method that tries nothing (a receiver value it cannot use) leaves the counters as the
    // previous transfer left them: they start from nothing here.
    frmFtp->gFileCount = 0;
    frmFtp->gReceived = false;
    route.call(*frmFtp, a);
    partnerCount = frmFtp->gFileCount;
    partnerReceived = frmFtp->gReceived;
    break;
  }

  // Every file that arrived in this download counts.
  const int total = paySpanCount + aetnaCount + partnerCount;
  if (total > 0 || partnerReceived)
    ui::ShowMessage(std::to_string(total) + " Reports downloaded.");
  else if (gPartner != "INGENIX")
    ui::ShowMessage("No reports were downloaded.");
}
