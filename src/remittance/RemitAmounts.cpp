#include "remittance/RemitAmounts.h"

namespace remit {

namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string ShowAmount(db::Currency amount, int decimals) {
  const std::string digits = "#." + std::string(static_cast<size_t>(decimals), '#');
  return amount.Format(digits + ";-" + digits + ";0");
}

std::optional<db::Currency> ValidAmount(std::string_view text, int decimals) {
  text = Trimmed(text);
  const size_t point = text.find('.');
  if (point != std::string_view::npos && text.size() - point - 1 > static_cast<size_t>(decimals))
    return std::nullopt;
  return db::Currency::Parse(text);
}

}  // namespace remit
