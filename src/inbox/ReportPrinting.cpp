// Printing of the inbox's reports through the Information window, and the payer summary.
#include "inbox/ReportInboxWindow.h"

void TfrmPostTransmit::tbPrintClick() {}
void TfrmPostTransmit::tbPrintallClick() {}
void TfrmPostTransmit::PrintAllUnprinteda() {}
void TfrmPostTransmit::AdjEPSReport() {}
void TfrmPostTransmit::SummaryReportbyPayer1Click() {}
