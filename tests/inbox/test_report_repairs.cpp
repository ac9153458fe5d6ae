// The repairs of the catalogue's X12 files (Fix File Extensions, Strip CRLF, Normalize ANSI
// File, Add Segment Positions) and the conversion of legacy 835 rows into the EOB catalogue of
// a real 835 viewer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AckFixture.h"
#include "ReportViewFixture.h"
#include "platform/os/Clock.h"
#include "remittance/EobCatalogue.h"
#include "remittance/EraViewerWindow.h"

namespace {

using namespace reportviewtest;

// An 835 of one transaction set, one segment per line as intake stores it.
std::string Remittance(const std::string& amount, const std::string& date) {
  // The twelve asterisks after CHK, the fourth element of BPR, put the date in element 16, while
  // the amount is element 2. RemittanceXml fills BPR02 and BPR16, so an 835 and an XML made with
  // the same arguments describe the same payment. SE01 is 6 because it counts ST, BPR, TRN, both
  // N1 and the SE itself.
  return X12Lines({"GS*HP*SENDER*RECEIVER*20240307*0905*1*X*005010X221A1", "ST*835*0001",
                   "BPR*I*" + amount + "*C*CHK" + std::string(12, '*') + date, "TRN*1*CHK100*1512345678",
                   "N1*PR*ACME HEALTH", "N1*PE*CLINIC*XX*1234567890", "SE*6*0001", "GE*1*1"});
}

// An 835 kept as XML by an older version: its control numbers, amount and payment date.
std::string RemittanceXml(const std::string& amount, const std::string& date) {
  return "<X12><ISA><ISA13>000000001</ISA13></ISA><ST><ST02>0001</ST02></ST><BPR><BPR02>" + amount +
         "</BPR02><BPR16>" + date + "</BPR16></BPR></X12>";
}

class Repairs : public ReportView {
 protected:
  std::string FileText(const std::string& name) const { return fixtures::ReadAll(gReportDir + name); }
  // Gives kind and Type in one string, such as "835|5". A name without a row gives "no row", so a
  // lost row fails the comparison with readable text instead of ending the test.
  std::string Row(const std::string& name) const {
    for (const CatalogueRow& r : Rows())
      if (r.fileName == name) return r.ext + "|" + std::to_string(r.type);
    return "no row";
  }
  // Writes Type straight into the table, through a connection of its own. A test uses it where the
  // Type that Catalogued gives a row (10, as the untouched rows below show) would not tell a kept
  // value from an overwritten one.
  void SetType(const std::string& name, int type) {
    db::Connection connection(gReportDir);
    db::Query q(&connection);
    q.SQL.Add("Update ediFiles Set Type = :typ Where FileName = :fil");
    q.ParamByName("typ").SetInteger(type);
    q.ParamByName("fil").SetString(name);
    q.ExecSQL();
  }
};

// The repair covers the whole catalogue and not just the row in view: REPORT.TXT has the focus,
// yet the 835 two names before it is repaired. The kind is the part of the name between the dots,
// so 000123456.835.X12 gives 835.
TEST_F(Repairs, fixFileExtensionsFillsTheKindOfControlNumberNamesAndRepairs835Files) {
  // An 835 wrapped at a fixed width, as older versions left it.
  std::string wrapped = X12({"ST*835*0001", "SE*2*0001"});
  // The ISA is 105 characters before its terminator, so a break at 80 falls inside it. The repair
  // has to join the text again before it can split it at the segment ends.
  wrapped.insert(80, "\r\n");
  Catalogued("000123456.835.X12", "", wrapped.c_str());
  Catalogued("000123457.997.X12", "", "ISA*997 as received~\r\n");
  // 8 is neither the 10 of a new row nor the 5 that the 835 gets, so the check below can tell that
  // the repair filled in the kind and left this Type as it was.
  SetType("000123457.997.X12", 8);
  Catalogued("REPORT.TXT", "", "a report\r\n");
  Catalogued("000123458.835.X12", "RSP", "kept\r\n");
  View("REPORT.TXT");

  inbox->FixFileExtensions1Click();

  EXPECT_EQ(Row("000123456.835.X12"), "835|5");
  EXPECT_EQ(FileText("000123456.835.X12"), X12Lines({"ST*835*0001", "SE*2*0001"}));
  // Another kind keeps its Type and its file.
  EXPECT_EQ(Row("000123457.997.X12"), "997|8");
  EXPECT_EQ(FileText("000123457.997.X12"), "ISA*997 as received~\r\n");
  // A name with one "." and a row that has its kind are left alone.
  EXPECT_EQ(Row("REPORT.TXT"), "|10");
  EXPECT_EQ(FileText("REPORT.TXT"), "a report\r\n");
  EXPECT_EQ(Row("000123458.835.X12"), "RSP|10");
  EXPECT_EQ(FileText("000123458.835.X12"), "kept\r\n");
  EXPECT_TRUE(inbox->Tools1->menuAction()->isEnabled());
  // This repair asks nothing before it starts and reports nothing at the end, unlike Strip CRLF,
  // which wants a Yes first.
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(Repairs, stripCRLFRewritesOnlyX12KindsAfterTheQuestion) {
  const std::string claims = X12Lines({"ST*837*0001", "SE*2*0001"});
  // X12 builds the same segments as X12Lines but on a single line, which is what the file must
  // hold once its line ends are gone.
  const std::string stripped = X12({"ST*837*0001", "SE*2*0001"});
  struct Case {
    const char* name;
    const char* ext;
    ui::Button answer;
    bool rewritten;
  };
  const Case cases[] = {
      {"A.837", "837", ui::Button::Yes, true},
      {"B.X12", "", ui::Button::Yes, true},       // no kind, but the view begins with an ISA
      {"C.999", "999", ui::Button::Yes, false},   // 999 is not among the kinds
      {"D.TA", "TA", ui::Button::Yes, false},     // a part of a kind's name is no kind
      {"E.837", "837", ui::Button::No, false},
  };
  for (const Case& c : cases) {
    Catalogued(c.name, c.ext, claims.c_str());
    View(c.name);
    // Taken after the load and before the click, so that a refused or declined file can be
    // compared with the view exactly as the user had it.
    const std::vector<std::string> before = Shown();
    // The answer has to be queued before the click, because the question comes up while
    // StripCRLF1Click is still running.
    answers.Answer(c.answer);
    inbox->StripCRLF1Click();
    EXPECT_EQ(FileText(c.name), c.rewritten ? stripped : claims) << c.name;
    EXPECT_EQ(Shown(), c.rewritten ? std::vector<std::string>{stripped} : before) << c.name;
    EXPECT_TRUE(inbox->Tools1->menuAction()->isEnabled()) << c.name;
  }
  EXPECT_EQ(answers.Pending(), 0u);
  // Five questions for five cases: the user is asked even for C.999 and D.TA, whose files then
  // stay as they are, so a Yes alone does not mean a rewrite.
  EXPECT_EQ(answers.Texts(), std::vector<std::string>(5, "Are you sure?"));
}

TEST_F(Repairs, normalizeANSIFileRewritesTheFocusedX12FileOneSegmentPerLine) {
  const std::string oneLine = X12({"ST*837*0001", "SE*2*0001"});
  Catalogued("A.837", "837", oneLine.c_str());
  View("A.837");
  inbox->NormalizeANSIFile1Click();
  EXPECT_EQ(FileText("A.837"), X12Lines({"ST*837*0001", "SE*2*0001"}));
  // No second View call is made here. The handler itself must load the rewritten file, or the view
  // would go on showing the single old line.
  EXPECT_EQ(Shown(), LinesOf(X12Lines({"ST*837*0001", "SE*2*0001"})));
  EXPECT_TRUE(answers.Texts().empty());

  // A file that is no X12 interchange is said and left as it was; another kind is not touched.
  Catalogued("B.837", "837", "not an interchange");
  View("B.837");
  inbox->NormalizeANSIFile1Click();
  EXPECT_EQ(FileText("B.837"), "not an interchange");
  EXPECT_EQ(answers.Texts().size(), 1u);
  // The content is a proper interchange that was rewritten as A.837 above, so the kind RSP is the
  // one thing that can keep this file unchanged.
  Catalogued("C.RSP", "RSP", oneLine.c_str());
  View("C.RSP");
  inbox->NormalizeANSIFile1Click();
  EXPECT_EQ(FileText("C.RSP"), oneLine);
  EXPECT_TRUE(inbox->Tools1->menuAction()->isEnabled());
}

TEST_F(Repairs, addSegmentPositionsNeedsAnInterchangeInTheView) {
  // The text has a complete ST to SE set but no ISA before it. It goes straight into the view
  // because the positions are added to the shown text, and without an interchange no line may get
  // a suffix.
  inbox->reFile->SetText("ST*835*0001~\nSE*2*0001~\n");
  inbox->AddSegmentPositions1Click();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"ST*835*0001~", "SE*2*0001~"}));
}

// ---- Add Segment Positions on a claim file of the 837 builder ----

using AckRepairs = acktest::AckTest;

TEST_F(AckRepairs, addSegmentPositionsNumbersEachSetsSegmentsAsAcknowledgmentsCountThem) {
  const acktest::Rows sent = Lines(sentFile);
  inbox->reFile->LoadFromFile(sentFile);
  inbox->AddSegmentPositions1Click();
  std::vector<std::string> shown;
  for (int i = 0; i < inbox->reFile->Count(); ++i) shown.push_back(inbox->reFile->Line(i));
  // Each segment must keep its line, since the checks below pair shown and sent lines by index.
  // The assertion stops the test before an index could run past the shorter list.
  ASSERT_EQ(shown.size(), sent.size());

  // Builds the expected ending: two spaces, the set's control number without leading zeros, a
  // hyphen and the position. Set "0001" at position 1 gives "  1-1".
  auto suffix = [](const std::string& set, int64_t position) {
    return "  " + std::to_string(std::stoi(set)) + "-" + std::to_string(position);
  };
  for (char name : {'A', 'B', 'C', 'D', 'E'}) {
    const std::string clm = "CLM*" + Clm01(name) + "*";
    // rfind with position 0 matches only at the start of the line. The asterisk at the end of clm
    // keeps a claim number from matching a longer one that begins with the same characters.
    const auto at = std::find_if(sent.begin(), sent.end(), [&](const std::string& l) { return l.rfind(clm, 0) == 0; });
    ASSERT_NE(at, sent.end()) << name;
    EXPECT_EQ(shown[at - sent.begin()], *at + suffix(SetOf(name), ClmPosition(name))) << name;
  }
  for (std::size_t i = 0; i < sent.size(); ++i) {
    const std::string& line = sent[i];
    const std::string id = line.substr(0, line.find('*'));
    // The envelope segments lie outside every transaction set, so they have no position and must
    // come through unchanged.
    if (id == "ISA" || id == "GS" || id == "GE" || id == "IEA") {
      EXPECT_EQ(shown[i], line);
    } else if (id == "ST") {
      // In "ST*837*0001" the control number starts at index 7 and is four characters long. The ST
      // opens the count of its set, hence position 1.
      EXPECT_EQ(shown[i], line + suffix(line.substr(7, 4), 1));
    } else if (id == "SE") {
      // SE01 counts the set's segments, ST and SE included: the SE's own position.
      const std::string se01 = line.substr(3, line.find('*', 3) - 3);
      // What follows the original line is the suffix alone. Cutting there first matters, because a
      // hyphen within the segment's own data would otherwise be taken for the one before the
      // position.
      const std::string appended = shown[i].substr(line.size());
      EXPECT_EQ(appended.substr(appended.find('-') + 1), se01) << shown[i];
    }
  }
}

// ---- Convert Legacy 835s ----

class LegacyConversion : public Repairs {
 protected:
  // The folder has to exist before the connection opens on it, and the EOB catalogue is created
  // before the viewer that works on it. The three handlers then join the inbox to this viewer, so
  // a conversion runs through real catalogue components instead of stand-alone doubles.
  LegacyConversion() {
    const std::string era = gReportDir + "835/";
    os::ForceDirectories(era);
    db::Connection connection(era);
    eobs::CreateCatalogueWhenMissing(connection);
    viewer = std::make_unique<Tfrm835View>();
    // The links start-up makes, to the viewer's own catalogue components.
    inbox->AddRemittance = [this](const std::string& f, const std::string& p, char fDel, char eDel, char sEnd) {
      viewer->AddFile(f, p, fDel, eDel, sEnd);
    };
    inbox->IndexEobs = [this](const std::string& folder) {
      // The connection is closed before its path changes and the index statement runs. The folder
      // is recorded last, so an entry in indexed means that the statement went through.
      viewer->conn835.Disconnect();
      viewer->conn835.SetConnectPath(folder);
      viewer->qryIndexEOBs.ExecSQL();
      indexed.push_back(folder);
    };
    inbox->ConvertEobStatus = [this](const TfrmPostTransmit::ConvertedEob& eob) {
      db::Query& updtConv = viewer->updtConv;
      TfrmPostTransmit::BindEobStatus(updtConv, eob);
      return updtConv.ExecSQL();
    };
  }
  // Closes the viewer's connection while the viewer still exists; the members and the base fixture
  // are destroyed only after this body.
  ~LegacyConversion() override { viewer->conn835.Disconnect(); }

  // A legacy row: Type and EXT as older versions wrote them, dated days before today, with the
  // marks given (printed, processed, applied).
  void Legacy(const std::string& name, int type, const std::string& ext, int daysAgo, const std::string& content,
              bool marks = false) {
    os::WriteFileAtomic(gReportDir + name, content);
    db::Connection connection(gReportDir);
    catalogue::Upgrade(connection);
    catalogue::Row row;
    row.fileName = name;
    row.kind = ext;
    row.type = type;
    // Ages are counted back from today, so a row stays on its side of a limit such as 30 days
    // whatever today is.
    row.date = db::Date::Today().AddDays(-daysAgo);
    row.printed = marks;
    row.processed = marks;
    catalogue::Replace(connection, row);
    // Applied is set by a statement of its own, and only after Replace has stored the row; earlier
    // the update would find nothing to change.
    db::Query applied(&connection);
    applied.SQL.Add("Update ediFiles Set Applied = :app Where FileName = :fil");
    applied.ParamByName("app").SetBoolean(marks);
    applied.ParamByName("fil").SetString(name);
    applied.ExecSQL();
  }

  // The EOBS rows: FileName, amount, date and the four marks.
  std::vector<std::string> Eobs() const {
    db::Connection connection(gReportDir + "835/");
    db::Query q(&connection);
    // Sorted by name, so the expected lists do not depend on the order in which the conversion
    // inserted the rows.
    q.SQL.Add("Select * From EOBS Order By FileName");
    q.Open();
    std::vector<std::string> rows;
    for (q.First(); !q.Eof(); q.Next()) {
      std::string row = q.FieldByName("FileName").AsString() + "|" +
                        q.FieldByName("PaymentAmount").AsCurrency().Format("0.00") + "|" +
                        q.FieldByName("PaymentDate").AsDate().Iso();
      for (const char* mark : {"Printed", "Applied", "Recorded", "Archived"})
        row += std::string("|") + (q.FieldByName(mark).AsBoolean() ? "T" : "F");
      rows.push_back(row);
    }
    return rows;
  }
  std::vector<std::string> RowNames() const {
    std::vector<std::string> names;
    for (const CatalogueRow& r : Rows()) names.push_back(r.fileName);
    return names;
  }

  os::FixedClock clock{os::LocalTime{2024, 3, 7, 9, 0, 0, 0}};
  std::unique_ptr<Tfrm835View> viewer;
  std::vector<std::string> indexed;
};

TEST_F(LegacyConversion, theLast30DaysMoveRecent835sAndCarryTheMarksOfRecentXmlsAllTakesTheRest) {
  Legacy("RECENT.835", 5, "835", 10, Remittance("150.00", "20240301"));
  Legacy("OLD.835", 5, "835", 40, Remittance("75.50", "20240115"));
  // The amount reads "150" here and "150.00" in RECENT.835, and the two still match, so amounts
  // are compared by value and not as text.
  Legacy("RECENT.XML", 9, "XML", 5, RemittanceXml("150", "20240301"), true);
  Legacy("OLD.XML", 9, "XML", 40, RemittanceXml("75.50", "20240115"), true);
  Legacy("REPORT.RSP", 10, "RSP", 10, "a report");
  View("REPORT.RSP");

  inbox->ConvertLegacy835s(30);
  EXPECT_EQ(indexed, std::vector<std::string>{gReportDir + "835/"});
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Conversion Complete."});
  // RECENT.835 has moved to the 835 folder, while RECENT.XML is gone altogether once its marks are
  // carried over. The report is only 10 days old but is of another kind, so it stays.
  EXPECT_EQ(Stored(), (std::vector<std::string>{"OLD.835", "OLD.XML", "REPORT.RSP"}));
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"OLD.835", "OLD.XML", "REPORT.RSP"}));
  EXPECT_EQ(FilesIn(gReportDir + "835/"), std::vector<std::string>{"RECENT.835"});
  // RECENT.835 was stored without marks, so each T can only have come from the XML.
  EXPECT_EQ(Eobs(), std::vector<std::string>{"RECENT.835|150.00|2024-03-01|T|T|T|T"});
  EXPECT_TRUE(inbox->chkDisplayReport->isChecked());
  EXPECT_TRUE(inbox->Tools1->menuAction()->isEnabled());

  // 0 sets no age limit, so the pair of 40 days is taken too. The row converted by the first run
  // must survive the second.
  inbox->ConvertLegacy835s(0);
  EXPECT_EQ(Stored(), std::vector<std::string>{"REPORT.RSP"});
  EXPECT_EQ(RowNames(), std::vector<std::string>{"REPORT.RSP"});
  EXPECT_EQ(Eobs(), (std::vector<std::string>{"OLD.835|75.50|2024-01-15|T|T|T|T",
                                              "RECENT.835|150.00|2024-03-01|T|T|T|T"}));
}

TEST_F(LegacyConversion, anXmlThatMatchesNoEobAndAFileIntakeRefusesStayWithTheirRows) {
  Legacy("A.835", 5, "835", 1, Remittance("150.00", "20240301"));
  // Intake finds no complete transaction set in it.
  Legacy("BROKEN.835", 5, "835", 1, X12Lines({"ST*835*0009"}));
  Legacy("CENT.XML", 9, "XML", 1, RemittanceXml("150.01", "20240301"), true);  // a cent more
  Legacy("DAY.XML", 9, "XML", 1, RemittanceXml("150.00", "20240302"), true);   // a day later
  // A name with a folder step names no file of the receiver data folder.
  Legacy("SUB\\C.835", 5, "835", 1, Remittance("150.00", "20240301"));
  View("A.835");

  inbox->ConvertLegacy835s(0);
  const std::vector<std::string> texts = answers.Texts();
  // Fatal, because the three texts are read by index below.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_NE(texts[0].find("BROKEN.835"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("SUB\\C.835 is not converted"), std::string::npos) << texts[1];
  EXPECT_EQ(texts[2], "Conversion Complete.");
  EXPECT_EQ(Stored(), (std::vector<std::string>{"BROKEN.835", "CENT.XML", "DAY.XML", "SUB\\C.835"}));
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"BROKEN.835", "CENT.XML", "DAY.XML", "SUB\\C.835"}));
  EXPECT_EQ(FileText("BROKEN.835"), X12Lines({"ST*835*0009"}));
  // Both XML files carry marks, so a match that was too generous by one cent or one day would show
  // as a T.
  EXPECT_EQ(Eobs(), std::vector<std::string>{"A.835|150.00|2024-03-01|F|F|F|F"});
}

TEST_F(LegacyConversion, withoutTheRemittanceSideNothingMoves) {
  Legacy("A.835", 5, "835", 1, Remittance("150.00", "20240301"));
  View("A.835");
  // One missing handler is enough to refuse the whole conversion, even with the other two in
  // place. The check must come before any file moves, or an 835 could leave the inbox without
  // being indexed.
  inbox->IndexEobs = nullptr;
  inbox->ConvertLegacy835s(0);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"The 835 viewer is not ready: no 835 is converted."});
  EXPECT_EQ(Stored(), std::vector<std::string>{"A.835"});
  EXPECT_EQ(RowNames(), std::vector<std::string>{"A.835"});
  EXPECT_TRUE(inbox->Tools1->menuAction()->isEnabled());
}

TEST_F(LegacyConversion, anXmlOnOneLineOfManyKilobytesCarriesItsMarksAsAShortOneDoes) {
  // The payer's name runs to 50000 characters before the amount and date.
  std::string xml = RemittanceXml("150.00", "20240301");
  // Placed before the BPR element, the long name pushes the amount and date beyond 50000
  // characters on the same line. A reader that stopped at a fixed line length would never reach
  // them.
  xml.insert(xml.find("<BPR>"), "<N1><N102>" + std::string(50000, 'N') + "</N102></N1>");
  Legacy("A.835", 5, "835", 1, Remittance("150.00", "20240301"));
  Legacy("A.XML", 9, "XML", 1, xml, true);
  View("A.835");

  inbox->ConvertLegacy835s(0);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Conversion Complete."});
  EXPECT_EQ(Eobs(), std::vector<std::string>{"A.835|150.00|2024-03-01|T|T|T|T"});
  EXPECT_TRUE(Stored().empty());
}

}  // namespace
