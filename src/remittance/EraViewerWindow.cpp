#include "remittance/EraViewerWindow.h"

#include <QVBoxLayout>

#include "remittance/EobCatalogue.h"
#include "remittance/EobReaderParts.h"
#include "shell/PathHelpers.h"
#include "shell/PracticeContext.h"

Tfrm835View* frm835View = nullptr;

std::string Tfrm835View::EraFolder() { return gReportDir + "835" + PathDelim; }

Tfrm835View::Tfrm835View(QWidget* parent)
    : ui::Form(parent),
      qryAddFile(&conn835),
      qryIndexEOBs(&conn835),
      updtConv(&conn835),
      delChecks(&conn835),
      updtAllPrinted(&conn835),
      updtArchive(&conn835),
      qryFixArchivedStatus(&conn835),
      qryAddArchiveIDXID(&conn835),
      tblReports(&conn835, "EOBS"),
      tblPayerIDs(&connVelkar, "PAYERIDS"),
      tblInsuranceCodes(&connVelkar, "InsuranceCodes") {
  setObjectName("frm835View");
  setWindowTitle("835 Viewer");

  qryAddFile.SQL.Assign(eobs::InsertStatement());
  qryIndexEOBs.SQL.Assign(eobs::IndexScript());
  updtConv.SQL.Assign(eobs::ConvStatement());
  delChecks.SQL.Assign(eobs::DeleteChecksStatement());
  updtAllPrinted.SQL.Assign(eobs::AllPrintedStatement());
  updtArchive.SQL.Assign(eobs::ArchiveMarksStatement());
  qryFixArchivedStatus.SQL.Assign(eobs::FixArchivedStatement());
  qryAddArchiveIDXID.SQL.Assign(eobs::ArchiveIdIndexStatement());
  tblReports.IndexName = "IDXDATE";
  tblPayerIDs.IndexName = "IDS";
  tblInsuranceCodes.IndexName = "PRIMARY";
  tblMWINS.TableName = "MWINS";
  tblMWINS.IndexName = "Code";
  for (db::Query* q : {&mkAutopostTables, &addERA1000, &addERA2100, &add2110, &addREF, &addPER, &addQTY, &addAMT,
                       &addDTM, &addMOA, &addLQ, &addPLB, &add2100CAS, &add2110CAS, &qryADJCodes, &addADJCode,
                       &updtADJCode, &qryRemarkCodes, &addREMCode, &updtWorkingInsCode}) {
    q->SetConnection(&conn835Post);
  }
  for (db::Query* q : {&qryAPADJS, &addAPADJS, &qryAPREMS, &addAPREMS}) q->SetConnection(&connVelkar);
  eobreader::SetStatements(*this);

  ArchiveEOBs1 = new QAction("Archive EOBs Older than 180 days", this);
  ArchiveEOBs1->setObjectName("ArchiveEOBs1");
  addAction(ArchiveEOBs1);
  lblFilter = new QLabel(this);
  lblFilter->setObjectName("lblFilter");
  grdReports = new ui::DataGrid(this);
  grdReports->setObjectName("grdReports");
  mdlReports = new ui::DataSetModel(tblReports, this);
  grdReports->SetDataModel(mdlReports);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblFilter);
  layout->addWidget(grdReports);

  FormCreate();
}

