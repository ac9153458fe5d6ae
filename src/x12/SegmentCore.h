#pragma once
// The core of the X12 5010 segment library: the separators every file we write uses, the
// process-wide writer state shared by the 837P and 837I builders, the assembly of a segment
// from its elements and the finishing of a segment (trailing separators trimmed, terminator
// added, empty segments dropped, segments counted, the diagnostic listing).
//
// Every data value goes through the element assembly below, which removes all of the
// file's separators from it; a value can therefore never split an element, open a
// component, end a segment early or start a repetition, whatever a writer does with it.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

inline constexpr char kElementSeparator = '*';
inline constexpr char kComponentSeparator = ':';
inline constexpr char kSegmentTerminator = '~';
inline constexpr char kRepetitionSeparator = '^';      // ISA11 for every partner but one
inline constexpr char kTMHPRepetitionSeparator = '|';  // ISA11 of the TMHP clearinghouse

// The writer state. One claim build runs at a time; both builders share this state.
struct X12WriterState {
  // Segments counted since the last reset. The interchange writer sets it to 0 right before
  // the ST segment of each transaction set; SE01 is derived from it.
  int32_t SegmentCount = 0;
  // When true every finished segment becomes one line of a readable listing (loop label,
  // segment, running count, CR LF) and the envelope segments are followed by CR LF.
  bool DiagnosticMode = false;
  // The label of the loop being written, printed only in diagnostic mode. Kept until the next
  // loop writer assigns another one.
  std::string LoopLabel;
  // The repetition separator of the interchange being written: what SegISA wrote as ISA11.
  char RepetitionSeparator = kRepetitionSeparator;
};

// The process-wide writer state.
X12WriterState& X12Writer();

// The value with every separator of the file removed: element, component, terminator, the
// current repetition separator, and CR and LF (which would break the one-line file and the
// diagnostic listing).
std::string RemoveSeparators(const std::string& value);

// The components of an element, in order: the first kept in place and the others (a composite's)
// after it, so that a simple element takes no allocation of its own.
class Components {
 public:
  Components() = default;
  explicit Components(std::string first) : first_(std::move(first)), size_(1) {}
  size_t size() const { return size_; }
  const std::string& operator[](size_t i) const { return i == 0 ? first_ : rest_[i - 1]; }
  std::string& operator[](size_t i) { return i == 0 ? first_ : rest_[i - 1]; }
  void push_back(std::string value) {
    if (size_ == 0) {
      first_ = std::move(value);
    } else {
      rest_.push_back(std::move(value));
    }
    ++size_;
  }
  // Appends count copies of value, or the values in order.
  void append(size_t count, const std::string& value) {
    for (; count > 0; --count) push_back(value);
  }
  void append(std::initializer_list<std::string> values) {
    for (const std::string& value : values) push_back(value);
  }
  // Cuts to n components or adds empty ones up to n.
  void resize(size_t n) {
    if (n == 0) {
      first_.clear();
      rest_.clear();
    } else {
      if (size_ == 0) first_.clear();
      rest_.resize(n - 1);
    }
    size_ = n;
  }

 private:
  std::string first_;
  std::vector<std::string> rest_;
  size_t size_ = 0;
};

// One element of a segment: a simple value, or the components of a composite, which are
// joined with the component separator. Every component is a data value and is cleaned of
// separators when the segment is assembled.
struct Element {
  Components components;

  Element() : components(std::string()) {}
  Element(std::string value) : components(std::move(value)) {}  // NOLINT: implicit on purpose
  Element(const char* value) : components(std::string(value)) {}  // NOLINT
  static Element Composite(std::vector<std::string> parts) {
    Element e;
    e.components = Components();
    for (std::string& part : parts) e.components.push_back(std::move(part));
    return e;
  }
};

// Appends the elements to a segment text: each preceded by the element separator, its
// components cleaned and joined by the component separator. Nothing is trimmed or finished.
// The elements are read where they are: a segment written from a list in braces is not copied
// into a vector first.
void AppendElements(std::string& text, std::span<const Element> elements);
inline void AppendElements(std::string& text, std::initializer_list<Element> elements) {
  AppendElements(text, std::span<const Element>(elements.begin(), elements.size()));
}

// The unfinished segment text: the segment identifier followed by the elements.
std::string JoinElements(const std::string& id, std::span<const Element> elements);
inline std::string JoinElements(const std::string& id, std::initializer_list<Element> elements) {
  return JoinElements(id, std::span<const Element>(elements.begin(), elements.size()));
}

// Finishes one segment text:
// - the empty text stays empty and is not counted;
// - a text that already ends with the terminator is kept as it is;
// - otherwise every trailing element or component separator is removed and the terminator
//   added; a result without any element separator is dropped (empty text, not counted);
// - a non-empty result is counted in SegmentCount and, in diagnostic mode, becomes the
//   listing line LoopLabel + segment + count + CR LF.
std::string FinishSegment(const std::string& text);

// FinishSegment(JoinElements(id, elements)).
std::string WriteSegment(const std::string& id, std::span<const Element> elements);
inline std::string WriteSegment(const std::string& id, std::initializer_list<Element> elements) {
  return WriteSegment(id, std::span<const Element>(elements.begin(), elements.size()));
}
