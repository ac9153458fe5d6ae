#include "remittance/EraViewerWindow.h"

Tfrm835View* frm835View = nullptr;

Tfrm835View::Tfrm835View(QWidget* parent) : ui::Form(parent) { setObjectName("frm835View"); }

void Tfrm835View::ViewReports(const std::string&, const std::string&, bool) {}
