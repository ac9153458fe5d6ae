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

namespace {

// The envelope of the list (in file order, none inside another) that holds the line, or none.
const Envelope* EnvelopeAt(const std::vector<Envelope>& list, std::size_t line) {
  auto after = std::upper_bound(list.begin(), list.end(), line,
                                [](std::size_t l, const Envelope& envelope) { return l < envelope.firstLine; });
  if (after == list.begin()) return nullptr;
  const Envelope& envelope = *std::prev(after);
  return line < envelope.endLine ? &envelope : nullptr;
}

// The levels of envelopes, outermost first.
enum Level { kInterchange, kGroup, kSet, kLevels };

// What the clerk reads of each level: the envelope's name, its trailer with the article it takes,
// and the name of what its trailer counts.
struct LevelWords {
  const char* name;
  const char* article;
  const char* trailer;
  const char* unit;
};
constexpr LevelWords kWords[kLevels] = {{"interchange", "an", "IEA", "functional group"},
                                        {"functional group", "a", "GE", "transaction set"},
                                        {"transaction set", "an", "SE", "segment"}};

std::optional<Flaw> FlawOf(const Envelope& envelope, Level level) {
  if (envelope.whole) return std::nullopt;
  const LevelWords& words = kWords[level];
  const std::string trailer = words.trailer;
  const std::string name =
      std::string(words.name) + " " + (envelope.control.empty() ? std::string("(without number)") : envelope.control);
  if (!envelope.count) return Flaw{name + " ends without " + words.article + " " + trailer + " segment"};
  int64_t count = 0;
  if (!WholeNumber(*envelope.count, count) || count != envelope.holds)
    return Flaw{name + " holds " + std::to_string(envelope.holds) + " " + words.unit +
                (envelope.holds == 1 ? "" : "s") + ", but its " + trailer + " segment gives " +
                (envelope.count->empty() ? std::string("no count") : *envelope.count)};
  return Flaw{"the " + trailer + " segment of " + name + " names " +
                  (envelope.trailerControl.empty() ? "no " + std::string(words.name)
                                                   : words.name + (" " + envelope.trailerControl)),
              true};
}

}  // namespace

const Envelope* Closing::SetAt(std::size_t line) const { return EnvelopeAt(sets, line); }

std::optional<Flaw> Closing::FlawAt(std::size_t line, bool answersInterchange) const {
  const Envelope* interchange = EnvelopeAt(interchanges, line);
  if (!interchange) return Flaw{"it names a claim file outside every interchange"};
  if (std::optional<Flaw> flaw = FlawOf(*interchange, kInterchange); flaw || answersInterchange) return flaw;
  const Envelope* group = EnvelopeAt(groups, line);
  if (!group) return Flaw{"it names a claim file outside every functional group"};
  if (std::optional<Flaw> flaw = FlawOf(*group, kGroup)) return flaw;
  const Envelope* set = SetAt(line);
  if (!set) return Flaw{"it names a claim file outside every transaction set"};
  return FlawOf(*set, kSet);
}

Closing ReadClosing(const std::vector<std::string>& lines) {
  Closing out;
  std::vector<Envelope>* const lists[kLevels] = {&out.interchanges, &out.groups, &out.sets};
  std::optional<Envelope> open[kLevels];  // the envelope of each level read so far, from its header on
  Separators separators;
  bool interchange = false;  // an ISA has given the separators
  std::string last;          // the identifier of the last segment
  std::vector<std::string> elements;
  auto element = [&elements](std::size_t index) { return index < elements.size() ? elements[index] : std::string(); };
  // Ends the open envelopes of the level and of those inside it before the line.
  auto close = [&](int level, std::size_t endLine) {
    for (int inner = kSet; inner >= level; --inner) {
      if (!open[inner]) continue;
      open[inner]->endLine = endLine;
      lists[inner]->push_back(std::move(*open[inner]));
      open[inner].reset();
    }
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view segment = SegmentOfLine(lines[i]);
    if (segment.empty()) continue;
    if (ReadSeparators(segment, separators)) interchange = true;
    if (!interchange) continue;
    SplitElements(segment, separators.element, separators.terminator, elements);
    last = elements[0];
    const int header = last == "ISA" ? kInterchange : last == "GS" ? kGroup : last == "ST" ? kSet : kLevels;
    const int trailer = last == "IEA" ? kInterchange : last == "GE" ? kGroup : last == "SE" ? kSet : kLevels;
    if (header != kLevels) {
      close(header, i);
      if (header > kInterchange && open[header - 1]) ++open[header - 1]->holds;
      open[header].emplace();
      open[header]->control = element(header == kInterchange ? 13 : header == kGroup ? 6 : 2);
      open[header]->firstLine = i;
    } else if (trailer != kLevels) {
      close(trailer + 1, i);
    }
    if (open[kSet]) ++open[kSet]->holds;
    if (trailer == kLevels || !open[trailer]) continue;
    Envelope& closed = *open[trailer];
    closed.count = element(1);
    closed.trailerControl = element(2);
    int64_t count = 0;
    closed.whole = WholeNumber(*closed.count, count) && count == closed.holds && closed.trailerControl == closed.control;
    close(trailer, i + 1);
  }
  close(kInterchange, lines.size());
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
