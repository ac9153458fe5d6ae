#pragma once
// The 835 viewer: the EOB catalogue of the receiver, from which the clerk reviews, prints and
// posts remittances. Created once at start-up and kept until the program ends.
#include <cstdint>
#include <string>

#include "platform/net/Http.h"
#include "platform/ui/Form.h"

class Tfrm835View : public ui::Form {
  Q_OBJECT

 public:
  explicit Tfrm835View(QWidget* parent = nullptr);

  // Shows the viewer on the EOB catalogue of the folder Datapath (the archive catalogue
  // with Archive); ERAPath becomes the inbox's 835 export folder.
  void ViewReports(const std::string& Datapath, const std::string& ERAPath, bool Archive);
  // Downloads the adjustment, remark and claim status code tables into the report root.
  void UpdateERASupport();

  // ERA code tables download (remittance/EraCodeTables*.cpp). UpdateERASupport (above) fetches
  // a whole set of the five code tables from the update service into a staging folder, checks it, keeps
  // it in the download folder as the last good set and replaces the tables of gReportRoot with
  // it in one transaction (CopyERASupport(false)). Anything that fails leaves the tables and the
  // last good set as they were and throws std::runtime_error with a text for the clerk. The
  // viewer's commands are disabled meanwhile and the Progress window shows each file; a second
  // download started meanwhile (this one or DownloadFixPax) is refused.
  //
  // Supplies the code tables from the download folder's last good set: with nooverWrite only
  // those gReportRoot lacks (at program start; a failure is shown as a message and start-up goes
  // on), else all five (a failure throws std::runtime_error).
  void CopyERASupport(bool nooverWrite);
  // Downloads the remittance companion program into the download folder and copies it into the
  // program folder unless one is there already. A failed download throws std::runtime_error.
  void DownloadFixPax();
  // Tools > "Update ERA Support Data": UpdateERASupport, its failure shown as a message.
  void DownloadERAAdjReasonCodes1Click();
  // The HTTP component's progress: the Progress window's current-item gauge.
  void httpConnProgress(std::int64_t Position, std::int64_t Total);
  // The HTTP component of the downloads.
  net::HttpClient httpConn;
  // How long storing the code tables waits for another workstation that is writing them.
  int CodeTablesLockWaitMs = 10000;
};

extern Tfrm835View* frm835View;
