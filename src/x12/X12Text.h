#pragma once
// Splitting X12 text: a segment into its elements, a composite into its components.
#include <string>
#include <string_view>
#include <vector>

// Fills the list with the elements of the segment, in order, and nothing else. The last element
// ends at the first terminator (a segment without terminator keeps its last element whole),
// so "NM1*IL*1*ABC~" gives "NM1", "IL", "1", "ABC" and "REF*EA*~" gives "REF", "EA", "".
// The separator is looked for over the whole text: "A*B~C*D~" gives "A", "B~C", "D".
void SplitElements(std::string_view segment, char separator, char terminator, std::vector<std::string>& list);

// The segment that a line of a file stored one segment per line holds: the line without the
// white space (spaces, tabs, NULs, line and form feeds, carriage returns) and end-of-file marks
// (Ctrl-Z) that senders put after a segment's terminator, so that they lead the next line.
// Empty for a line of nothing else, such as the padding after a file's last segment.
std::string_view SegmentOfLine(std::string_view line);

// Fills the list with the parts of the text between separators, and nothing else; the last part
// is always added, even when empty: "AB:CD::" gives "AB", "CD", "", ""; "" gives one "".
void SplitByChar(std::string_view text, char separator, std::vector<std::string>& list);
