#pragma once
// Printing a report and saving it as a PDF file, each as one print job titled with the
// report's title, on the report's paper.
#include <string>

#include "platform/report/Report.h"
#include "platform/ui/Printing.h"

namespace report {

// Prints the report on the printer of the settings (a PDF file when they name an output file).
// Throws ui::PrintError when the job cannot be started or does not complete.
void Print(const Report& report, const ui::PrintSettings& settings);

// Writes the report to a PDF file at path, replacing a file of that name. Throws ui::PrintError
// when the file cannot be written.
void SavePdf(const Report& report, const std::string& path);

// Writes pages laid out before (those the preview shows) to a PDF file at path, as SavePdf
// writes their report.
void SavePdf(const Pages& pages, const std::string& path);

// The path a clerk typed for a PDF copy, with ".pdf" added when it has no extension.
std::string PdfPath(const std::string& chosen);

}  // namespace report
