/*
 * Turns a grid layout into one line of text and back. FormatLayout escapes the field names, so the
 * separators in the line belong to the format alone and ParseLayout can split first and unescape
 * afterwards. ParseLayout rejects malformed text as a whole, but reconciles well-formed text with
 * the design, so a text stored under an older set of columns still yields a complete layout.
 */
#include "platform/ui/GridLayout.h"

#include <charconv>
#include <string_view>

#include "platform/db/DataSet.h"

namespace ui {
namespace {

constexpr std::string_view kVersion = "v1";
constexpr std::string_view kSpecial = "%:;,=";
constexpr int kMaxWidth = 10000;

// Bytes below 0x20 are escaped too, which keeps the text on one line. ';' is 0x3B: the high half
// gives '3', the low half 'B', so it is written "%3B".
std::string Escape(const std::string& name) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    if (c < 0x20 || kSpecial.find(static_cast<char>(c)) != std::string_view::npos) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    int value = 0;
    // Two digits must follow the percent sign: "%4" ends too early and fails, "%41" passes.
    if (i + 2 >= text.size()) return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
    if (ec != std::errc() || end != text.data() + i + 3) return std::nullopt;
    out += static_cast<char>(value);
    i += 2;
  }
  return out;
}

// Keeps empty parts, so n separators give n + 1 parts and an empty text gives one empty part. The
// views point into the caller's text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits, with an optional minus: "80x" stops before its end and is
  // refused, as is an empty text.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The design's spelling of a field, or nothing when the design has no such field.
std::optional<std::string> DesignField(const GridLayoutState& design, const std::string& field) {
  for (const ColumnLayout& c : design.columns)
    if (db::SameName(c.field, field)) return c.field;
  return std::nullopt;
}

}  // namespace

GridLayoutState DesignLayout(const std::vector<GridColumn>& columns, const std::string& sortField, bool descending,
                             const std::string& groupByDayField) {
  GridLayoutState layout;
  for (const GridColumn& c : columns) layout.columns.push_back({c.field, c.width, c.visible});
  layout.sortField = sortField;
  layout.descending = descending;
  layout.groupByDayField = groupByDayField;
  return layout;
}

std::string FormatLayout(const GridLayoutState& layout) {
  std::string out(kVersion);
  out += ";columns=";
  for (size_t i = 0; i < layout.columns.size(); ++i) {
    const ColumnLayout& c = layout.columns[i];
    if (i > 0) out += ',';
    out += Escape(c.field) + ':' + std::to_string(c.width) + ':' + (c.visible ? '1' : '0');
  }
  out += ";sort=" + Escape(layout.sortField) + ':' + (layout.descending ? "desc" : "asc");
  out += ";group=" + Escape(layout.groupByDayField);
  return out;
}

std::optional<GridLayoutState> ParseLayout(const std::string& text, const GridLayoutState& design) {
  const std::vector<std::string_view> parts = Split(text, ';');
  if (parts.size() != 4 || parts[0] != kVersion) return std::nullopt;
  auto value = [&](size_t i, std::string_view key) -> std::optional<std::string_view> {
    const std::string_view part = parts[i];
    // An empty value is allowed: "group=" is longer than its key and yields "", while "group"
    // alone fails.
    if (part.size() <= key.size() || part.substr(0, key.size()) != key || part[key.size()] != '=')
      return std::nullopt;
    return part.substr(key.size() + 1);
  };
  const auto columns = value(1, "columns");
  const auto sort = value(2, "sort");
  const auto group = value(3, "group");
  if (!columns || !sort || !group) return std::nullopt;

  GridLayoutState layout;
  // Splitting an empty list would give one empty item, which the three-part test would reject.
  // Skipping it lets the design's columns fill the layout below.
  if (!columns->empty()) {
    for (std::string_view item : Split(*columns, ',')) {
      const std::vector<std::string_view> f = Split(item, ':');
      if (f.size() != 3) return std::nullopt;
      const auto name = Unescape(f[0]);
      const auto width = Number(f[1]);
      if (!name || !width || *width < 0 || *width > kMaxWidth || (f[2] != "0" && f[2] != "1")) return std::nullopt;
      const auto field = DesignField(design, *name);
      // The item was checked before this point, so a bad width rejects the text even for a field
      // the design lacks.
      if (!field) continue;
      bool seen = false;
      for (const ColumnLayout& c : layout.columns) seen = seen || c.field == *field;
      // The first mention of a field wins; a second one would put the column into the order twice.
      if (!seen) layout.columns.push_back({*field, *width, f[2] == "1"});
    }
  }
  for (const ColumnLayout& c : design.columns) {
    bool seen = false;
    for (const ColumnLayout& l : layout.columns) seen = seen || l.field == c.field;
    if (!seen) layout.columns.push_back(c);
  }

  const std::vector<std::string_view> s = Split(*sort, ':');
  const auto sortName = s.size() == 2 ? Unescape(s[0]) : std::nullopt;
  // s[1] exists here, since a name is set only when the split gave two parts.
  if (!sortName || (s[1] != "asc" && s[1] != "desc")) return std::nullopt;
  // An empty name is a choice of its own, the table's order, and keeps its direction. It must not
  // fall into the last branch, which is for unknown fields.
  if (sortName->empty()) {
    layout.descending = s[1] == "desc";
  } else if (const auto field = DesignField(design, *sortName)) {
    layout.sortField = *field;
    layout.descending = s[1] == "desc";
  } else {
    layout.sortField = design.sortField;
    layout.descending = design.descending;
  }

  const auto groupName = Unescape(*group);
  if (!groupName) return std::nullopt;
  // Empty means that grouping was switched off, so the design's group is not brought back.
  if (groupName->empty()) {
    layout.groupByDayField.clear();
  } else if (const auto field = DesignField(design, *groupName)) {
    layout.groupByDayField = *field;
  } else {
    layout.groupByDayField = design.groupByDayField;
  }
  return layout;
}

}  // namespace ui
