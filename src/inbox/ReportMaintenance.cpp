// Maintenance of the report catalogue and its folder: pack and index, the archive, the purges,
// recovery of uncatalogued files, broken links and the Date column's type.
#include "inbox/ReportInboxWindow.h"

void TfrmPostTransmit::FileMaintenance() {}
void TfrmPostTransmit::PackandIndex2Click() {}
void TfrmPostTransmit::Purge837filesolderthan180days1Click() {}
void TfrmPostTransmit::Purge997filesolderthan180days1Click() {}
void TfrmPostTransmit::RecoverFilesRemovedfromIndex1Click() {}
void TfrmPostTransmit::ArchiveReports1Click() {}
void TfrmPostTransmit::FixBrokenlinks1Click() {}
void TfrmPostTransmit::DeleteXML9971Click() {}
void TfrmPostTransmit::ConvertDateToTimeStamp1Click() {}
void TfrmPostTransmit::ConvertTimeStamptoDate1Click() {}
