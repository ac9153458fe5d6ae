#include "platform/ui/TextLines.h"

#include <string_view>

namespace ui {

namespace {

// Appends the lines of text to lines, split at CR LF, LF and CR: n line breaks give n + 1 lines.
void AppendLines(std::string_view text, std::vector<std::string>& lines) {
  std::size_t start = 0;
  for (std::size_t cut; (cut = text.find_first_of("\r\n", start)) != std::string_view::npos;) {
    lines.emplace_back(text.substr(start, cut - start));
    start = cut + (text[cut] == '\r' && cut + 1 < text.size() && text[cut + 1] == '\n' ? 2 : 1);
  }
  lines.emplace_back(text.substr(start));
}

}  // namespace

void LineList::Add(const std::string& line) { AppendLines(line, lines_); }

std::string LineList::Line(int index) const {
  if (index < 0 || index >= Count()) return {};
  return lines_[static_cast<std::size_t>(index)];
}

void LineList::SetText(const std::string& text) {
  lines_.clear();
  AppendLines(text, lines_);
  if (lines_.back().empty()) lines_.pop_back();
}

}  // namespace ui
