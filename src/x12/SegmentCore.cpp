#include "x12/SegmentCore.h"

X12WriterState& X12Writer() {
  static X12WriterState state;
  return state;
}

namespace {

// Appends value to out without the file's separators.
void AppendWithoutSeparators(std::string& out, const std::string& value, char repetition) {
  for (char c : value) {
    if (c == kElementSeparator || c == kComponentSeparator || c == kSegmentTerminator || c == repetition ||
        c == '\r' || c == '\n')
      continue;
    out += c;
  }
}

// Finishes the segment text in place (FinishSegment).
std::string Finished(std::string segment) {
  if (segment.empty()) return segment;
  if (segment.back() != kSegmentTerminator) {
    while (!segment.empty() && (segment.back() == kElementSeparator || segment.back() == kComponentSeparator))
      segment.pop_back();
    segment += kSegmentTerminator;
    if (segment.find(kElementSeparator) == std::string::npos) return std::string();
  }
  X12WriterState& state = X12Writer();
  ++state.SegmentCount;
  if (state.DiagnosticMode) return state.LoopLabel + segment + std::to_string(state.SegmentCount) + "\r\n";
  return segment;
}

}  // namespace

std::string RemoveSeparators(const std::string& value) {
  std::string out;
  out.reserve(value.size());
  AppendWithoutSeparators(out, value, X12Writer().RepetitionSeparator);
  return out;
}

void AppendElements(std::string& text, std::span<const Element> elements) {
  const char repetition = X12Writer().RepetitionSeparator;
  for (const Element& element : elements) {
    text += kElementSeparator;
    for (size_t i = 0; i < element.components.size(); ++i) {
      if (i > 0) text += kComponentSeparator;
      AppendWithoutSeparators(text, element.components[i], repetition);
    }
  }
}

std::string JoinElements(const std::string& id, std::span<const Element> elements) {
  std::string text = id;
  AppendElements(text, elements);
  return text;
}

std::string FinishSegment(const std::string& text) { return Finished(text); }

std::string WriteSegment(const std::string& id, std::span<const Element> elements) {
  return Finished(JoinElements(id, elements));
}
