/*
 * Caps a cache's own limit with a process-wide number read once from the environment; text that is
 * not wholly a positive number changes nothing.
 */
#include "platform/db/CacheLimit.h"

#include <algorithm>
#include <cstdlib>

namespace db::detail {

size_t CacheLimit(size_t programLimit) {
  static const size_t set = [] {
    const char* text = std::getenv("QUORVANE_STATEMENT_CACHE");
    if (!text || !*text) return size_t{0};
    char* end = nullptr;
    const long long n = std::strtoll(text, &end, 10);
    return *end == '\0' && n > 0 ? static_cast<size_t>(n) : size_t{0};
  }();
  return set == 0 ? programLimit : std::min(set, programLimit);
}

}  // namespace db::detail
