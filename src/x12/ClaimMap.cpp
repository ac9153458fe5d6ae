#include "x12/ClaimMap.h"

#include <algorithm>
#include <iterator>

#include "x12/X12Text.h"

namespace claimmap {

std::string EntryText(const Entry& entry) {
  return entry.transactionSet + "*" + entry.claimNumber + "*" + entry.chartNumber + "*" +
         std::to_string(entry.firstPosition) + "*" + std::to_string(entry.lastPosition) + "*" +
         (entry.marked ? "Y~" : "*~");
}

bool ReadSeparators(std::string_view isaLine, Separators& separators) {
  if (isaLine.size() < 4 || isaLine.substr(0, 3) != "ISA") return false;
  separators.element = isaLine[3];
  std::vector<std::string> elements;
  SplitByChar(std::string(isaLine), separators.element, elements);
  const std::string isa16 = elements.size() > 16 ? elements[16] : std::string();
  separators.component = isa16.empty() ? '\0' : isa16[0];
  separators.terminator = isa16.size() > 1 ? isa16[1] : '\0';
  return true;
}

std::vector<std::string> TextLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string ChartOf(std::string_view clm01) {
  return std::string(clm01.substr(0, clm01.find('-')).substr(0, 8));
}

bool WholeNumber(std::string_view text, int64_t& value) {
  if (text.empty() || text.size() > 18) return false;
  int64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  value = n;
  return true;
}

bool IsControlNumber(std::string_view text) {
  int64_t ignored = 0;
  return text.size() <= 9 && WholeNumber(text, ignored);
}

const TransactionSet* Closing::SetAt(std::size_t line) const {
  auto after = std::upper_bound(sets.begin(), sets.end(), line,
                                [](std::size_t l, const TransactionSet& set) { return l < set.firstLine; });
  if (after == sets.begin()) return nullptr;
  const TransactionSet& set = *std::prev(after);
  return line < set.endLine ? &set : nullptr;
}

Closing ReadClosing(const std::vector<std::string>& lines) {
  Closing out;
  Separators separators;
  bool interchange = false;
  std::optional<TransactionSet> open;  // the set read so far, from its ST on
  std::string last;                    // the identifier of the last segment
  std::vector<std::string> elements;
  auto close = [&](std::size_t endLine) {
    open->endLine = endLine;
    out.sets.push_back(std::move(*open));
    open.reset();
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    if (ReadSeparators(line, separators)) {
      interchange = true;
      elements.assign(1, "ISA");
    } else if (interchange) {
      SplitElements(line, separators.element, separators.terminator, elements);
    } else {
      continue;
    }
    last = elements[0];
    if (open && (last == "ST" || last == "GE" || last == "ISA" || last == "IEA")) close(i);
    if (last == "ST")
      open = TransactionSet{elements.size() > 2 ? elements[2] : std::string(), i, 0, 0, std::nullopt, false};
    if (!open) continue;
    ++open->segments;
    if (last != "SE") continue;
    open->count = elements.size() > 1 ? elements[1] : std::string();
    int64_t count = 0;
    open->whole = WholeNumber(*open->count, count) && count == open->segments;
    close(i + 1);
  }
  if (open) close(lines.size());
  out.ended = last == "IEA";
  return out;
}

namespace {

// The walk over one claim file: the values each segment leaves for the entries that follow.
class Mapper {
 public:
  explicit Mapper(const Separators& separators) : separators_(separators) {}

  void Segment(const std::string& line) {
    SplitElements(line, separators_.element, separators_.terminator, elements_);
    const std::string& id = elements_[0];
    if (id == "ST") {
      position_ = 1;
      transactionSet_ = Element(2);
      claimNumber_.clear();
      chartNumber_.clear();
      firstPosition_ = 0;
    } else if (id == "HL") {
      const std::string& parent = Element(2);
      if (parent.empty()) {
        billingProvider_ = Element(1);
      } else if (parent == billingProvider_) {
        // A subscriber HL opens a claim and closes the one before it; the set's first
        // subscriber (HL 2) has none before it.
        if (Element(1) != "2") Add(position_ - 1);
        firstPosition_ = position_;
      }
    } else if (id == "REF" && Element(1) == "EA") {
      claimNumber_ = Element(2);
    } else if (id == "CLM") {
      chartNumber_ = ChartOf(Element(1));
    } else if (id == "SE") {
      Add(position_ - 1);
    }
    ++position_;
  }

  std::vector<Entry> TakeEntries() { return std::move(entries_); }

 private:
  const std::string& Element(std::size_t index) const {
    static const std::string kNone;
    return index < elements_.size() ? elements_[index] : kNone;
  }

  void Add(int64_t lastPosition) {
    entries_.push_back({transactionSet_, claimNumber_, chartNumber_, firstPosition_, lastPosition, false});
  }

  const Separators separators_;
  std::vector<std::string> elements_;
  int64_t position_ = 0;
  std::string transactionSet_, claimNumber_, chartNumber_, billingProvider_;
  int64_t firstPosition_ = 0;
  std::vector<Entry> entries_;
};

bool IsSegment(const std::string& line, const Separators& separators, const char* id, const char* first) {
  std::vector<std::string> elements;
  SplitElements(line, separators.element, separators.terminator, elements);
  return elements[0] == id && elements.size() > 1 && elements[1] == first;
}

}  // namespace

std::vector<Entry> MapClaimLines(const std::vector<std::string>& lines) {
  Separators separators;
  if (lines.size() < 3 || !ReadSeparators(lines[0], separators) || !IsSegment(lines[2], separators, "ST", "837"))
    return {};
  Mapper mapper(separators);
  for (const std::string& line : lines) mapper.Segment(line);
  return mapper.TakeEntries();
}

}  // namespace claimmap
