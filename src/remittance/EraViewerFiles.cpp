// The 835 viewer's commands on the focused EOB's stored 835 file: search, the file filter, copy,
// export, open, the working folder, and deleting the checks of a file.
#include "remittance/EraViewerWindow.h"

std::string Tfrm835View::StoredFile() const { return ""; }
void Tfrm835View::tbSearchClick() {}
void Tfrm835View::ShowOnlyChecksFromSameFile1Click() {}
void Tfrm835View::CopyFileto1Click() {}
void Tfrm835View::Open835File1Click() {}
void Tfrm835View::Export835file1Click() {}
void Tfrm835View::OpenWorkingDirectory1Click() {}
void Tfrm835View::CopyFileAndDeleteAssociatedChecks1Click() {}
