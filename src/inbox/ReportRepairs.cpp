// Repairs of the catalogue's X12 files and the move of legacy 835 files into the EOB catalogue.
#include "inbox/ReportInboxWindow.h"

void TfrmPostTransmit::FixFileExtensions1Click() {}
void TfrmPostTransmit::StripCRLF1Click() {}
void TfrmPostTransmit::NormalizeANSIFile1Click() {}
void TfrmPostTransmit::AddSegmentPositions1Click() {}
void TfrmPostTransmit::ConvertLegacy835s(int) {}
