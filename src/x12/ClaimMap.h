#pragma once
// The claim map of a sent 837 claim file: which lines of which transaction set belong to which
// claim, so that an acknowledgment's error positions can be turned into Medisoft claims; and
// the small readers of acknowledgment values it shares with the rejection processing. Pure
// text work, safe on any bytes: nothing here touches disk or database.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/ClaimMapEntry.h"

namespace claimmap {

// The entry as "List 837 Claims" and the 999 report show it: the five fields joined by "*",
// then "**~" for an unmarked entry and "*Y~" for a marked one ("0001*12*SMITH*5*28**~").
std::string EntryText(const Entry& entry);

// The separators of an interchange, read from its ISA segment.
struct Separators {
  char element = '*';
  char component = ':';
  char terminator = '~';  // '\0' where the segments end at line breaks
};

// Reads the separators of a line that begins with "ISA": the element separator is its 4th
// character, the component separator and the terminator are the two characters of ISA16
// (the terminator none when ISA16 has only one, as in a file whose segments end at line
// breaks). False for a line that is not an ISA.
bool ReadSeparators(std::string_view isaLine, Separators& separators);

// The lines of a text; CR LF, CR and LF each end a line, and a break at the very end starts no
// further line.
std::vector<std::string> TextLines(std::string_view text);

// The chart number in a CLM01 value ("SMITHJO0-12", "LEE-7"): the text before the first "-",
// at most 8 characters of it.
std::string ChartOf(std::string_view clm01);

// A whole number of digits only (no sign, at most 18 digits); false for anything else.
bool WholeNumber(std::string_view text, int64_t& value);

// A claim file control number as acknowledgments give it (AK102, TA101): 1 to 9 digits.
bool IsControlNumber(std::string_view text);

// How an acknowledgment stored one segment per line holds together, so that only what arrived
// whole and is its own changes claims. Each envelope, an interchange (ISA to IEA), a functional
// group (GS to GE) or a transaction set (ST to SE), is judged on its own trailer: it is whole when
// the trailer is there, counts what the envelope holds (IEA01 its groups, GE01 its sets, SE01 its
// segments, ST and SE included) and repeats its control number (IEA02 ISA13, GE02 GS06, SE02
// ST02). An envelope without its trailer runs to the line before the next segment that opens or
// closes one of its level or an outer one (or to the end of the file). The file ends properly
// when its last segment is an IEA. Lines before the first ISA are no segments, and neither are
// lines of white space or padding (SegmentOfLine).
struct Envelope {
  std::string control;               // ISA13, GS06, ST02
  std::size_t firstLine = 0;         // the line of its header
  std::size_t endLine = 0;           // the line after its last one
  int64_t holds = 0;                 // groups, sets or segments read
  std::optional<std::string> count;  // IEA01, GE01, SE01 as given; none when the trailer is missing
  std::string trailerControl;        // IEA02, GE02, SE02 as given
  bool whole = false;
};
// Why a segment of an acknowledgment may change no claim, in the clerk's words ("transaction set
// 0001 ends without an SE segment"); damaged when an envelope's trailer names another envelope
// (rather than something being missing or miscounted).
struct Flaw {
  std::string text;
  bool damaged = false;
  bool operator==(const Flaw&) const = default;
};
struct Closing {
  bool ended = false;
  std::vector<Envelope> interchanges, groups, sets;  // each in file order
  // The transaction set that holds the line, or none.
  const Envelope* SetAt(std::size_t line) const;
  // Why the segment on the line, which names a claim file, may change no claim: its interchange
  // is missing or not whole, or (unless it answers the interchange itself, as a TA1 does) its
  // functional group or transaction set is. The outermost such envelope is named. None when the
  // segment stands where it may change claims.
  std::optional<Flaw> FlawAt(std::size_t line, bool answersInterchange) const;
};
Closing ReadClosing(const std::vector<std::string>& lines);

// The claim map of a claim file stored one segment per line. Empty unless the first line is
// an ISA and the third the ST of an 837 set.
std::vector<Entry> MapClaimLines(const std::vector<std::string>& lines);
inline std::vector<Entry> MapClaimText(std::string_view text) { return MapClaimLines(TextLines(text)); }

}  // namespace claimmap
