#include "x12/X12Text.h"

namespace {

// Sets the n-th entry of the list to text, reusing the entries (and their storage) of an earlier
// split: a reader that splits one segment after another into the same list allocates little.
void Put(std::vector<std::string>& list, size_t n, std::string_view text) {
  if (n < list.size()) {
    list[n].assign(text);
  } else {
    list.emplace_back(text);
  }
}

// What a sender may put between a segment's terminator and the next segment, or after the last.
bool IsFill(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == '\0' || c == '\x1A'; }

}  // namespace

std::string_view SegmentOfLine(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && IsFill(line[start])) ++start;
  return line.substr(start);
}

void SplitElements(std::string_view segment, char separator, char terminator, std::vector<std::string>& list) {
  size_t n = 0, start = 0;
  for (size_t at = segment.find(separator); at != std::string_view::npos; at = segment.find(separator, start)) {
    Put(list, n++, segment.substr(start, at - start));
    start = at + 1;
  }
  // The last element ends at the terminator; an empty last element ("REF*EA*~") is empty, not
  // the terminator itself.
  const size_t end = segment.find(terminator, start);
  Put(list, n++, segment.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
  list.resize(n);
}

void SplitByChar(std::string_view text, char separator, std::vector<std::string>& list) {
  size_t n = 0, start = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
    Put(list, n++, text.substr(start, at - start));
    start = at + 1;
  }
  Put(list, n++, text.substr(start));
  list.resize(n);
}
