/*
 * Turns code tables into tab-separated text and back, guards a set of them with a manifest of
 * lengths and SHA-256 sums, and loads a checked set into the database. ParseTable and
 * ParseManifest turn text into structures and throw CodeTableError at the first fault, while
 * FormatTable and FormatManifest produce the same formats. CodeTableNames supplies the table names
 * and their order, which the manifest entries and the tables from ReadSet both follow, so they can
 * be matched by index. InstallSet ties the parts together: it reads the download folder through
 * ReadSet and hands the result to StoreTables, which replaces the tables in one transaction.
 */
#include "remittance/EraCodeTables.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QStringDecoder>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "inbox/CodeTableLookups.h"
#include "platform/db/Query.h"
#include "platform/db/SqlTranslate.h"
#include "platform/os/Files.h"
#include "platform/os/Strings.h"
#include "shell/PathHelpers.h"
#include "shell/PracticeContext.h"

namespace codetables {
namespace {

// Three bytes long; ParseTable cuts exactly three characters when a text starts with it.
const char* const kUtf8Bom = "\xEF\xBB\xBF";

bool IsPlainName(const std::string& name) {
  // The cast matters: isalpha is undefined for a negative char, which a non-ASCII byte can be.
  if (name.empty() || name.size() > 64 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  return std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

bool IsUtf8(const std::string& text) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  // The conversion to QString is what runs the decoder, so hasError means something only after
  // this line, although the string itself is not used.
  const QString decoded = decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  return !decoder.hasError();
}

// Empty parts are kept, so two separators in a row give an empty value between them. The result
// has at least one element, even for an empty text, which is why callers may read element 0
// unchecked.
std::vector<std::string> SplitOn(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

// The lines of a text that must end with a line end; a CR before the LF is dropped.
std::vector<std::string> Lines(const std::string& text, const std::string& file) {
  if (text.empty()) throw CodeTableError(file + " is empty.");
  if (text.back() != '\n') throw CodeTableError(file + " ends in the middle of a line: it is incomplete.");
  // The last line end is cut off first, otherwise the split would add an empty line at the end:
  // "A\nB\n" gives A and B, not A, B and an empty third.
  std::vector<std::string> lines = SplitOn(text.substr(0, text.size() - 1), '\n');
  for (std::string& line : lines)
    if (!line.empty() && line.back() == '\r') line.pop_back();
  return lines;
}

// Tab and LF separate values and rows, so inside a value they must be written as escapes. CR is
// escaped too, because Lines would take one at the end of a row for part of the line end. The
// backslash is doubled so that Unescape can tell a literal one from the start of an escape.
std::string Escape(const std::string& value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The value of a field; where names the field for the error.
std::string Unescape(const std::string& field, const std::string& where) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out += field[i];
      continue;
    }
    // Takes the character after the backslash and steps over it, so a doubled backslash followed
    // by t yields a backslash and a t, not a tab. A backslash at the very end of the field gives a
    // NUL here and falls to the error below.
    const char next = i + 1 < field.size() ? field[++i] : '\0';
    switch (next) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        throw CodeTableError(where + " has a backslash that is not one of \\\\, \\t, \\n or \\r.");
    }
  }
  return out;
}

// The position of the column (case-insensitive); columns.size() when absent.
size_t ColumnIndex(const std::vector<std::string>& columns, const std::string& name) {
  for (size_t i = 0; i < columns.size(); ++i)
    if (os::EqualsNoCase(columns[i], name)) return i;
  return columns.size();
}

// Shared by FormatTable and ParseTable, so both directions accept the same headers. Plain names
// hold no tab, line end or backslash, which lets the header line go without escaping.
void CheckColumns(const std::vector<std::string>& columns, const std::string& where) {
  std::vector<std::string> seen;
  for (const std::string& column : columns) {
    if (!IsPlainName(column))
      throw CodeTableError(
          where + " names a column \"" + column +
          "\": a column name is a letter followed by letters, digits or underscores (64 at most).");
    // Compared in lower case because ColumnIndex ignores case too: with both Code and CODE present
    // it would only ever find the first.
    if (std::find(seen.begin(), seen.end(), os::LowerAscii(column)) != seen.end())
      throw CodeTableError(where + " names the column " + column + " twice.");
    seen.push_back(os::LowerAscii(column));
  }
  for (const char* needed : {"Code", "Description"})
    if (ColumnIndex(columns, needed) == columns.size())
      throw CodeTableError(where + " has no column " + needed + ".");
}

// The whole file; throws CodeTableError when it is missing, unreadable or longer than limit.
std::string ReadFileText(const std::string& path, const std::string& file, std::int64_t limit) {
  const std::int64_t size = os::FileSize(path);
  if (size < 0) throw CodeTableError(file + " is missing.");
  // Tested before the file is opened, so an oversized file is refused without being loaded into
  // memory.
  if (size > limit) throw CodeTableError(file + " is larger than " + std::to_string(limit) + " bytes.");
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in.good() && !in.eof()) throw CodeTableError(file + " cannot be read.");
  return text.str();
}

}  // namespace

std::string TableFileName(const std::string& table) { return table + ".tsv"; }

// The manifest must stay first: KeepAsLastGoodSet rotates this list by one place to move it last.
std::vector<std::string> SetFileNames() {
  std::vector<std::string> files{kManifestFile};
  for (const std::string& table : CodeTableNames()) files.push_back(TableFileName(table));
  return files;
}

void EnsureFolder(const std::string& folder) {
  if (!os::ForceDirectories(folder))
    throw std::runtime_error("The folder " + folder + " cannot be created: " + os::LastFileError());
}

std::string DownloadFolder() {
  // The workstation's own work root, as every other download: the program's folder belongs to
  // whoever installed it, and an installed copy cannot write there.
  if (gWorkRoot.empty()) throw std::runtime_error("The work folder of this workstation is not known yet.");
  // No separator is added after the work root, so gWorkRoot must already end with one.
  return gWorkRoot + "temp" + PathDelim;
}

std::string FormatTable(const CodeTable& table) {
  const std::string file = TableFileName(table.name);
  CheckColumns(table.columns, file);
  std::string text;
  auto addLine = [&text](const std::vector<std::string>& values, bool escape) {
    for (size_t i = 0; i < values.size(); ++i)
      text += (i ? "\t" : "") + (escape ? Escape(values[i]) : values[i]);
    text += '\n';
  };
  addLine(table.columns, false);
  for (const auto& row : table.rows) {
    // A row of another width would shift its values under the wrong columns, and ParseTable would
    // refuse the text.
    if (row.size() != table.columns.size())
      throw CodeTableError(file + ": a row has " + std::to_string(row.size()) + " values for " +
                           std::to_string(table.columns.size()) + " columns.");
    addLine(row, true);
  }
  return text;
}

CodeTable ParseTable(const std::string& table, const std::string& text) {
  const std::string file = TableFileName(table);
  if (!IsUtf8(text)) throw CodeTableError(file + " is not UTF-8 text.");
  // A leading byte order mark is removed, since it would otherwise become part of the first column
  // name and fail the plain name check.
  std::vector<std::string> lines = Lines(text.rfind(kUtf8Bom, 0) == 0 ? text.substr(3) : text, file);
  CodeTable result;
  result.name = table;
  result.columns = SplitOn(lines[0], '\t');
  CheckColumns(result.columns, file + ", line 1,");
  const size_t code = ColumnIndex(result.columns, "Code");
  std::vector<std::pair<std::string, size_t>> codes;  // code, line
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string where = file + ", line " + std::to_string(i + 1) + ",";
    // Split before unescaping: a tab inside a value is still written as an escape here and is not
    // mistaken for a separator.
    std::vector<std::string> fields = SplitOn(lines[i], '\t');
    if (fields.size() != result.columns.size())
      throw CodeTableError(where + " has " + std::to_string(fields.size()) +
                           " values; the first line names " + std::to_string(result.columns.size()) +
                           " columns.");
    for (std::string& field : fields) field = Unescape(field, where);
    if (fields[code].empty()) throw CodeTableError(where + " has no code.");
    // The code is copied before the row is moved away on the next line.
    codes.emplace_back(fields[code], i + 1);
    result.rows.push_back(std::move(fields));
  }
  // A file with only its header line is refused, so an empty table cannot replace a filled one.
  if (result.rows.empty()) throw CodeTableError(file + " has no codes.");
  std::stable_sort(codes.begin(), codes.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 1; i < codes.size(); ++i)
    if (codes[i].first == codes[i - 1].first)
      throw CodeTableError(file + ", line " + std::to_string(codes[i].second) + ", repeats the code " +
                           codes[i].first + " of line " + std::to_string(codes[i - 1].second) + ".");
  return result;
}

CodeTable ReadTable(const std::string& table, const std::string& path) {
  return ParseTable(table, ReadFileText(path, TableFileName(table), kMaxTableFileBytes));
}

std::string Sha256Hex(const std::string& bytes) {
  const QByteArray hash = QCryptographicHash::hash(
      QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), QCryptographicHash::Sha256);
  // toHex gives lower-case digits, the form to which ParseManifest brings the checksums it reads.
  return hash.toHex().toStdString();
}

// Each line holds name, length in bytes and checksum, separated by tabs. The names are not checked
// here; ParseManifest accepts the result only if they are the known table files, each once.
std::string FormatManifest(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string text = std::string(kManifestHeader) + "\n";
  for (const auto& [name, content] : files)
    text += name + "\t" + std::to_string(content.size()) + "\t" + Sha256Hex(content) + "\n";
  return text;
}

std::vector<ManifestEntry> ParseManifest(const std::string& text) {
  const std::string file = kManifestFile;
  std::vector<std::string> lines = Lines(text, file);
  if (lines[0] != kManifestHeader)
    throw CodeTableError(file + " does not begin with \"" + kManifestHeader +
                         "\": it is not a manifest of this format.");
  std::vector<std::string> expected;
  for (const std::string& table : CodeTableNames()) expected.push_back(TableFileName(table));
  // One slot per table, in the order of CodeTableNames, whatever order the manifest's lines have.
  // An empty file name marks a slot not filled yet, which serves to detect both repeated and
  // absent files.
  std::vector<ManifestEntry> entries(expected.size());
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string where = file + ", line " + std::to_string(i + 1) + ",";
    const std::vector<std::string> fields = SplitOn(lines[i], '\t');
    if (fields.size() != 3) throw CodeTableError(where + " is not a file name, a length and a checksum.");
    const auto known = std::find(expected.begin(), expected.end(), fields[0]);
    if (known == expected.end())
      throw CodeTableError(where + " names " + fields[0] + ", which is no code table file.");
    ManifestEntry& entry = entries[known - expected.begin()];
    if (!entry.file.empty()) throw CodeTableError(where + " names " + fields[0] + " a second time.");
    const std::string& bytes = fields[1];
    // Digits only rules out signs and spaces, and at most 12 of them keeps the value far inside 64
    // bits, so stoll below cannot overflow.
    if (bytes.empty() || bytes.size() > 12 || bytes.find_first_not_of("0123456789") != std::string::npos)
      throw CodeTableError(where + " gives the length \"" + bytes + "\", which is not a number of bytes.");
    // Upper-case digits are accepted but stored in lower case, because ReadSet compares the text
    // with Sha256Hex exactly.
    const std::string sha = os::LowerAscii(fields[2]);
    if (sha.size() != 64 || sha.find_first_not_of("0123456789abcdef") != std::string::npos)
      throw CodeTableError(where + " gives a checksum that is not 64 hexadecimal digits.");
    entry = {fields[0], std::stoll(bytes), sha};
  }
  for (size_t i = 0; i < expected.size(); ++i)
    if (entries[i].file.empty()) throw CodeTableError(file + " does not name " + expected[i] + ".");
  return entries;
}

std::vector<CodeTable> ReadSet(const std::string& folder) {
  const std::vector<ManifestEntry> manifest =
      ParseManifest(ReadFileText(folder + kManifestFile, kManifestFile, kMaxManifestBytes));
  std::vector<CodeTable> tables;
  for (size_t i = 0; i < manifest.size(); ++i) {
    const ManifestEntry& entry = manifest[i];
    if (entry.bytes > kMaxTableFileBytes)
      throw CodeTableError(entry.file + " is larger than " + std::to_string(kMaxTableFileBytes) + " bytes.");
    // The file is read once, and the same bytes are measured, hashed and parsed, so a change on
    // disk in between cannot slip past the checks.
    const std::string text = ReadFileText(folder + entry.file, entry.file, kMaxTableFileBytes);
    if (static_cast<std::int64_t>(text.size()) != entry.bytes)
      throw CodeTableError(entry.file + " has " + std::to_string(text.size()) + " bytes; the manifest says " +
                           std::to_string(entry.bytes) + ".");
    if (Sha256Hex(text) != entry.sha256)
      throw CodeTableError(entry.file + " does not match its checksum in the manifest.");
    // The index is valid for both lists because ParseManifest returns its entries in the order of
    // CodeTableNames.
    tables.push_back(ParseTable(CodeTableNames()[i], text));
  }
  return tables;
}

void WriteSetFiles(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& files) {
  EnsureFolder(folder);
  for (const auto& [name, content] : files) os::WriteFileAtomic(folder + name, content);
  // Written last: if a write fails before this, a manifest from an earlier set no longer matches
  // the changed files and ReadSet refuses them.
  os::WriteFileAtomic(folder + kManifestFile, FormatManifest(files));
}

void WriteSet(const std::string& folder, const std::vector<CodeTable>& tables) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& name : CodeTableNames()) {
    auto table =
        std::find_if(tables.begin(), tables.end(), [&](const CodeTable& t) { return t.name == name; });
    if (table == tables.end()) throw CodeTableError("The set has no table " + name + ".");
    std::string text = FormatTable(*table);
    // Catches what FormatTable lets through: text that is not UTF-8, an empty or repeated code, a
    // table without rows.
    ParseTable(name, text);  // what the program would refuse is never written
    files.emplace_back(TableFileName(name), std::move(text));
  }
  // Every known table was found above, so a different count means a repeated or unknown table.
  // Nothing has been written up to here.
  if (tables.size() != CodeTableNames().size())
    throw CodeTableError("A set holds the five code tables, each once; " + std::to_string(tables.size()) +
                         " were given.");
  WriteSetFiles(folder, files);
}

std::vector<std::string> MissingTables(db::Connection& c) {
  std::vector<std::string> missing;
  for (const std::string& table : CodeTableNames())
    if (!c.TableExists(table)) missing.push_back(table);
  return missing;
}

std::vector<std::string> StoreTables(db::Connection& c, const std::vector<CodeTable>& tables,
                                     bool onlyMissing) {
  std::vector<std::string> stored;
  // An exception anywhere below leaves without reaching Commit, so tables already dropped or
  // filled in this run are not lost or half replaced.
  db::Connection::Transaction transaction(c);
  for (const CodeTable& table : tables) {
    if (onlyMissing && c.TableExists(table.name)) continue;
    // With onlyMissing this is reached just for tables that do not exist, so DropTable has to
    // accept an absent table.
    c.DropTable(table.name);
    std::string columns, names, values;
    // Builds three lists in step. For the columns Code and Description, values becomes ":v0, :v1";
    // numbering the parameters keeps them independent of the column names.
    for (size_t i = 0; i < table.columns.size(); ++i) {
      const std::string comma = i ? ", " : "";
      columns += comma + db::QuoteName(table.columns[i]) + " Memo";
      names += comma + db::QuoteName(table.columns[i]);
      values += comma + ":v" + std::to_string(i);
    }
    c.Execute("Create Table " + db::QuoteName(table.name) + " (" + columns + ")");
    db::Query insert(&c);
    insert.SQL.Assign(
        {"Insert Into " + db::QuoteName(table.name) + " (" + names + ")", "Values (" + values + ")"});
    for (const auto& row : table.rows) {
      // The same numbering as in the insert statement; one query serves all rows and only its
      // parameters change.
      for (size_t i = 0; i < row.size(); ++i) insert.ParamByName("v" + std::to_string(i)).SetString(row[i]);
      insert.ExecSQL();
    }
    // The index is made after the rows are in, still inside the transaction, so a failure here
    // also undoes the new table.
    c.Execute("EXECUTE PROCEDURE sp_CreateIndex90( '" + table.name + "', '" + table.name +
              ".adi', 'Code', 'Code', '', 2, 512, NULL )");
    stored.push_back(table.name);
  }
  transaction.Commit();
  return stored;
}

void InstallSet(const std::string& downloadFolder, const std::string& tablesFolder, bool onlyMissing,
                int lockWaitMs) {
  // The manifest stands for the whole set, as it is the last file to arrive in the download
  // folder.
  if (!os::FileExists(downloadFolder + kManifestFile)) {
    if (onlyMissing) return;
    throw CodeTableError("There are no downloaded ERA code tables in " + downloadFolder + ".");
  }
  if (tablesFolder.empty()) throw CodeTableError("The code tables folder is not known yet.");
  EnsureFolder(tablesFolder);
  db::Connection c(tablesFolder);
  // Has to be set before StoreTables opens its transaction, where the wait for another
  // workstation's lock takes place.
  c.BusyTimeoutMs = lockWaitMs;
  if (onlyMissing && MissingTables(c).empty()) return;
  // ReadSet finishes before StoreTables is entered, so a faulty set throws before any table is
  // touched, and no transaction is open while files are read and hashed.
  StoreTables(c, ReadSet(downloadFolder), onlyMissing);
}

}  // namespace codetables
