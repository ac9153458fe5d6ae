#pragma once
// Rewriting X12 files into the form the readers of the system expect: one segment per line,
// with the separators read from the file's own ISA segment.
//
// Each rewriter reads the whole file, builds the new content, and puts it in place of the
// file only when it is complete (written beside it under a temporary name and renamed over
// it). A failure leaves the original file as it was. A missing file is not an error: it is
// left alone and its name is returned. A file larger than a report may be is not read
// (FileTooLargeError), and one that changes while it is rewritten, being still written by
// another program, keeps what it has (os::FileChangedError).
#include <stdexcept>
#include <string>

// The file does not begin with a complete ISA segment (truncated, not X12, or an ISA whose
// elements do not have the widths the fixed-width reader needs).
class X12FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// True when the text begins with "ISA" once a UTF-8 byte-order mark and blank lines (spaces,
// tabs, line breaks) before it are passed over: the text is taken for an X12 file.
bool BeginsWithISA(const std::string& text);

// Reads the ISA segment at its fixed width of 106 characters, after a byte-order mark and
// blank lines, which are dropped: the 4th character is the element separator, the 105th the
// component separator, the 106th the terminator, line breaks inside the segment not counted
// (a file wrapped at a fixed width may break it anywhere). A line break where the terminator
// stands is the terminator when a segment ID follows it, else the wrapping of the line, and
// the character after it is the terminator. Then writes the ISA segment ended by CR (unless
// the terminator is CR or LF) and every further segment on a line of its own, ended by its
// terminator and LF; other CR and LF characters are dropped, and so are blank lines where the
// terminator is a line break. Returns the file name.
// Throws X12FormatError, leaving the file as it was, when the file does not begin with a
// complete standard-width ISA segment whose three separators differ from one another and are
// neither letters nor digits; std::runtime_error when it cannot be read or written.
std::string NormalizeANSIFile(const std::string& name);
// The same rewriting of a file's bytes held in memory: returns the new content. name is the
// file's name as the messages give it.
std::string NormalizeANSIText(const std::string& data, const std::string& name, char& elementSeparator,
                             char& componentSeparator, char& terminator);
std::string NormalizeANSIFileEx(const std::string& name, char& elementSeparator, char& componentSeparator,
                                char& terminator);

// As NormalizeANSIFile, but the ISA segment is read by counting its sixteen element
// separators, so an ISA with shorter or longer elements is read correctly; the ISA is copied
// as read, and every segment, the ISA included, ends its line with CR. The separators are set
// to NUL first and to the ones found when the file is rewritten.
std::string NewNormalize(const std::string& name);
// The same rewriting of a file's bytes held in memory: returns the new content.
std::string NewNormalizeText(const std::string& data, const std::string& name, char& elementSeparator,
                             char& componentSeparator, char& terminator);
std::string NewNormalizeEx(const std::string& name, char& elementSeparator, char& componentSeparator,
                           char& terminator);

// Removes every CR and LF from the file. Returns the file name.
std::string StripCRLF(const std::string& name);
// The bytes without their CR and LF characters.
std::string StripCRLFText(const std::string& data);
