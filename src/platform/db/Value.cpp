#include "platform/db/Value.h"

#include <charconv>

namespace db {

std::string Value::ToText() const {
  switch (kind) {
    case Kind::Null: return "";
    case Kind::Integer:
    case Kind::Boolean: return std::to_string(integer);
    case Kind::Real: {
      // As "%.15g" writes it in the C locale, with a period whatever the program's locale.
      char buf[32];
      const auto printed = std::to_chars(buf, buf + sizeof buf, real, std::chars_format::general, 15);
      return std::string(buf, printed.ptr);
    }
    case Kind::Currency: return currency.ToString();
    case Kind::Text: return text;
    case Kind::Date: return date.Iso();
    case Kind::DateTime: return dateTime.Iso();
  }
  return "";
}

}  // namespace db
