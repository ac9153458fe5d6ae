/*
 * Parses, formats and calculates calendar dates and times of day. The parsers move one index along
 * the text through Digits and Expect, and a date is handed out only once Valid has checked it
 * against the calendar. Patterns are worked off by FormatImpl, while the fixed forms of a date are
 * put together from padded numbers. Adding days and finding the weekday go through a count of days
 * from 1970-01-01, with ToDays and FromDays as each other's inverse. A null date or time formats
 * as empty text.
 */
#include "platform/db/Date.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/os/Clock.h"

namespace db {
namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// m must be 1 to 12, as it indexes the table unchecked; IsValid tests the month before it calls
// this.
int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Reads 1..maxLen digits at text[i]; advances i.
bool Digits(std::string_view t, size_t& i, int minLen, int maxLen, int& out) {
  int len = 0, v = 0;
  while (i < t.size() && len < maxLen && std::isdigit(static_cast<unsigned char>(t[i]))) {
    v = v * 10 + (t[i++] - '0');
    ++len;
  }
  out = v;
  // On failure i may already be past the digits read, so another format has to be tried from the
  // start of the text, as Parse does.
  return len >= minLen;
}

// A mismatch leaves i where it was, which lets ParseTime probe for the optional seconds and
// fraction.
bool Expect(std::string_view t, size_t& i, char c) {
  if (i < t.size() && t[i] == c) {
    ++i;
    return true;
  }
  return false;
}

std::optional<Date> Valid(Date d) {
  if (d.IsValid()) return d;
  return std::nullopt;
}

// Reads "hh:mm[:ss]" at text[i].
bool ParseTime(std::string_view t, size_t& i, int& h, int& m, int& s) {
  s = 0;
  if (!Digits(t, i, 1, 2, h) || !Expect(t, i, ':') || !Digits(t, i, 2, 2, m)) return false;
  if (Expect(t, i, ':') && !Digits(t, i, 2, 2, s)) return false;
  // The result of Digits is ignored, so a bare point passes too. At most nine digits are consumed;
  // any further ones stay in the text and make the callers refuse it.
  if (Expect(t, i, '.')) {  // fractions of a second are dropped
    int ignored;
    Digits(t, i, 1, 9, ignored);
  }
  return h < 24 && m < 60 && s < 60;
}

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Appends v with at least width digits, zeros in front ("%0*d"). Dates and times are written
// for every record a grid shows, so the usual case (0 to 9999) is written by hand.
void AppendNum(std::string& out, int v, int width) {
  if (v >= 0 && v <= 9999 && width <= 4) {
    char digits[4];
    int n = 0;
    // Fills the buffer from its end, lowest digit first; the n == 0 test gives the value 0 its one
    // digit. For v = 7 and width 2, n ends as 1, one zero is padded and the result is "07".
    for (int rest = v; rest > 0 || n == 0; rest /= 10) digits[3 - n++] = static_cast<char>('0' + rest % 10);
    if (width > n) out.append(width - n, '0');
    out.append(digits + 4 - n, n);
    return;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, v);
  out += buf;
}

std::string Num(int v, int width) {
  std::string out;
  AppendNum(out, v, width);
  return out;
}

// Three numbers, each with at least its width of digits, with sep between them.
std::string ThreeParts(int a, int aWidth, int b, int bWidth, int c, int cWidth, char sep) {
  std::string out;
  AppendNum(out, a, aWidth);
  out += sep;
  AppendNum(out, b, bWidth);
  out += sep;
  AppendNum(out, c, cWidth);
  return out;
}

// FormatDateTime-style formatting shared by Date and DateTime.
std::string FormatImpl(const DateTime& dt, std::string_view fmt) {
  const Date& d = dt.date;
  std::string out;
  bool afterHour = false;
  // Looked up before the main loop because the hour usually stands ahead of the marker that
  // decides whether it is written on the 12-hour clock.
  const bool ampm = [&] {
    for (size_t i = 0; i + 1 < fmt.size(); ++i) {
      if ((fmt[i] == 'a' || fmt[i] == 'A') && (fmt[i + 1] == 'm' || fmt[i + 1] == 'M')) return true;
    }
    return false;
  }();
  for (size_t i = 0; i < fmt.size();) {
    const char c = fmt[i];
    const char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t run = 1;
    while (i + run < fmt.size() && std::tolower(static_cast<unsigned char>(fmt[i + run])) == lc) ++run;
    if (c == '"' || c == '\'') {
      size_t j = fmt.find(c, i + 1);
      // An unclosed quote takes the rest of the pattern as literal text; i then ends past the size
      // and the loop stops.
      if (j == std::string_view::npos) j = fmt.size();
      out.append(fmt.substr(i + 1, j - i - 1));
      i = j + 1;
      continue;
    }
    if (lc == 'a' && (fmt.substr(i, 5) == "am/pm" || fmt.substr(i, 5) == "AM/PM")) {
      out += dt.hour < 12 ? "AM" : "PM";
      i += 5;
      continue;
    }
    if (lc == 'a' && (fmt.substr(i, 4) == "ampm" || fmt.substr(i, 4) == "AMPM")) {
      out += dt.hour < 12 ? "AM" : "PM";
      i += 4;
      continue;
    }
    switch (lc) {
      case 'y':
        out += run <= 2 ? Num(d.year % 100, 2) : Num(d.year, 4);
        break;
      case 'm':
        // "m" is a minute only after an hour and a month otherwise: in "mm/dd hh:mm" the first
        // pair is the month, the second the minute. Only a run of m clears the flag, so "n" is the
        // unambiguous way to ask for minutes.
        if (afterHour && run <= 2) {
          out += Num(dt.minute, run == 1 ? 1 : 2);
        } else if (run <= 2) {
          out += Num(d.month, run == 1 ? 1 : 2);
        } else {
          std::string name = d.month >= 1 && d.month <= 12 ? kMonthNames[d.month - 1] : "";
          out += run == 3 ? name.substr(0, 3) : name;
        }
        afterHour = false;
        break;
      case 'd':
        if (run <= 2) {
          out += Num(d.day, run == 1 ? 1 : 2);
        } else {
          // DayOfWeek counts from Sunday = 1 while the table starts at 0: Thursday, 5, gives (5 +
          // 6) % 7 = 4.
          std::string name = kDayNames[(d.DayOfWeek() + 6) % 7];
          out += run == 3 ? name.substr(0, 3) : name;
        }
        break;
      case 'h': {
        int h = dt.hour;
        // Hours 0 and 12 are both written as 12, and 13 becomes 1.
        if (ampm) h = h % 12 == 0 ? 12 : h % 12;
        out += Num(h, run == 1 ? 1 : 2);
        afterHour = true;
        i += run;
        continue;
      }
      case 'n':
        out += Num(dt.minute, run == 1 ? 1 : 2);
        break;
      case 's':
        out += Num(dt.second, run == 1 ? 1 : 2);
        break;
      default:
        out.append(fmt.substr(i, run));
        i += run;
        continue;  // literal text keeps an hour's claim on a following "mm"
    }
    i += run;
  }
  return out;
}

}  // namespace

bool Date::IsValid() const {
  // The order matters: DaysInMonth is reached only with a month from 1 to 12.
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

std::optional<Date> Date::ParseIso(std::string_view t) {
  size_t i = 0;
  Date d;
  if (!Digits(t, i, 4, 4, d.year) || !Expect(t, i, '-') || !Digits(t, i, 2, 2, d.month) || !Expect(t, i, '-') ||
      !Digits(t, i, 2, 2, d.day))
    return std::nullopt;
  // What follows the separator is not examined here, so a date can be read from a text that also
  // holds a time; DateTime::ParseIso checks that remainder itself.
  if (i < t.size() && t[i] != ' ' && t[i] != 'T') return std::nullopt;
  return Valid(d);
}

std::optional<Date> Date::ParseUS(std::string_view t) {
  size_t i = 0;
  Date d;
  if (!Digits(t, i, 1, 2, d.month) || !Expect(t, i, '/') || !Digits(t, i, 1, 2, d.day) || !Expect(t, i, '/') ||
      !Digits(t, i, 4, 4, d.year))
    return std::nullopt;
  if (i < t.size() && t[i] != ' ') return std::nullopt;
  return Valid(d);
}

std::optional<Date> Date::ParseYmd(std::string_view t) {
  size_t i = 0;
  Date d;
  // With no separators, the exact length is what keeps longer digit strings from being read as a
  // date.
  if (t.size() != 8 || !Digits(t, i, 4, 4, d.year) || !Digits(t, i, 2, 2, d.month) || !Digits(t, i, 2, 2, d.day))
    return std::nullopt;
  return Valid(d);
}

std::optional<Date> Date::Parse(std::string_view t) {
  // No text fits two of the forms, since the fifth character of an ISO date is a hyphen, a US date
  // has a slash by its third, and the last form is all digits.
  if (auto d = ParseIso(t)) return d;
  if (auto d = ParseUS(t)) return d;
  return ParseYmd(t);
}

std::string Date::Iso() const {
  if (IsNull()) return "";
  return ThreeParts(year, 4, month, 2, day, 2, '-');
}

std::string Date::US() const {
  if (IsNull()) return "";
  return ThreeParts(month, 1, day, 1, year, 4, '/');
}

std::string Date::Format(std::string_view fmt) const {
  if (IsNull()) return "";
  return FormatImpl(DateTime{*this, 0, 0, 0}, fmt);
}

// Years are counted from March, so the leap day falls at the end of a year and needs no special
// case. 2024-02-29 belongs to year 2023: era 5, yoe 23, doy 365, doe 8765, which gives 730485 +
// 8765 - 719468 = 19782.
int64_t Date::ToDays() const {
  // Days from civil (proleptic Gregorian), 1970-01-01 = 0.
  const int y = month <= 2 ? year - 1 : year;
  // Division truncates towards zero, so negative years are shifted first to round down; yoe then
  // stays within 0 to 399.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<int64_t>(era) * 146097 + static_cast<int64_t>(doe) - 719468;
}

Date Date::FromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take out the leap days before dividing. For day 19782, doe is 8765: plain
  // division by 365 would give year 24, but (8765 - 6) / 365 gives 23, leaving doy 365, which is
  // 29 February.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int y = static_cast<int>(yoe) + static_cast<int>(era) * 400 + (m <= 2 ? 1 : 0);
  return Date(y, m, d);
}

int Date::DayOfYear() const { return static_cast<int>(ToDays() - Date(year, 1, 1).ToDays()) + 1; }

int Date::DayOfWeek() const {
  const int64_t days = ToDays();  // 1970-01-01 was a Thursday (5)
  // Adding 7 after the first remainder keeps days before 1970 from going negative: day -1 gives
  // (-1 + 7 + 4) % 7 + 1 = 4, a Wednesday.
  return static_cast<int>(((days % 7) + 7 + 4) % 7) + 1;
}

Date Date::AddDays(int n) const { return IsNull() ? *this : FromDays(ToDays() + n); }

Date Date::AddMonths(int n) const {
  if (IsNull()) return *this;
  int total = year * 12 + (month - 1) + n;
  Date d(total / 12, total % 12 + 1, day);
  // A day the target month lacks becomes its last day: 2024-01-31 plus one month is 2024-02-29.
  // Adding months one at a time can therefore end on another day than adding them at once.
  if (d.day > DaysInMonth(d.year, d.month)) d.day = DaysInMonth(d.year, d.month);
  return d;
}

Date Date::Today() { return DateTime::Now().date; }

std::optional<DateTime> DateTime::ParseIso(std::string_view t) {
  auto d = Date::ParseIso(t);
  if (!d) return std::nullopt;
  DateTime dt{*d, 0, 0, 0};
  // Date::ParseIso has accepted exactly ten characters, followed by the end, a space or a 'T', so
  // the separator can be skipped unseen.
  size_t i = 10;
  if (i == t.size()) return dt;
  ++i;  // ' ' or 'T'
  if (!ParseTime(t, i, dt.hour, dt.minute, dt.second) || i != t.size()) return std::nullopt;
  return dt;
}

std::optional<DateTime> DateTime::ParseUS(std::string_view t) {
  auto d = Date::ParseUS(t);
  if (!d) return std::nullopt;
  DateTime dt{*d, 0, 0, 0};
  size_t i = t.find(' ');
  if (i == std::string_view::npos) return dt;
  ++i;
  if (!ParseTime(t, i, dt.hour, dt.minute, dt.second)) return std::nullopt;
  while (i < t.size() && t[i] == ' ') ++i;
  if (i < t.size()) {
    std::string rest(t.substr(i));
    for (char& c : rest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A marker needs an hour from 1 to 12, so "13:05 PM" is refused. 12 AM becomes 0, 12 PM stays
    // 12, and 2 PM becomes 14; without a marker the hour is taken as 24-hour time.
    if ((rest != "AM" && rest != "PM") || dt.hour < 1 || dt.hour > 12) return std::nullopt;
    if (rest == "AM" && dt.hour == 12) dt.hour = 0;
    if (rest == "PM" && dt.hour != 12) dt.hour += 12;
  }
  return dt;
}

std::optional<DateTime> DateTime::Parse(std::string_view t) {
  if (auto dt = ParseIso(t)) return dt;
  if (auto dt = ParseUS(t)) return dt;
  if (auto d = Date::ParseYmd(t)) return DateTime{*d, 0, 0, 0};
  return std::nullopt;
}

std::string DateTime::Iso() const {
  if (IsNull()) return "";
  return date.Iso() + " " + Num(hour, 2) + ":" + Num(minute, 2) + ":" + Num(second, 2);
}

std::string DateTime::US() const {
  if (IsNull()) return "";
  // Midnight is written as the date alone, and ParseUS reads such a text back as midnight.
  if (hour == 0 && minute == 0 && second == 0) return date.US();
  return date.US() + " " + FormatImpl(*this, "h:nn:ss AM/PM");
}

std::string DateTime::Format(std::string_view fmt) const {
  if (IsNull()) return "";
  return FormatImpl(*this, fmt);
}

DateTime DateTime::Now() {
  // One reading of the clock supplies both date and time, so they cannot fall on different sides
  // of midnight.
  const os::LocalTime t = os::Now();
  return DateTime{Date(t.year, t.month, t.day), t.hour, t.minute, t.second};
}

}  // namespace db
