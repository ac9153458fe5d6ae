#pragma once
// How many entries the database layer's caches of statements keep before they drop them.
#include <cstddef>

namespace db::detail {

// The limit of a cache whose own limit is programLimit: that limit, or a smaller one set for the
// whole process by QUORVANE_STATEMENT_CACHE (a number from 1 up). The tests set it to a handful so
// that entries are dropped at nearly every step, which shows any use of an entry after its drop.
size_t CacheLimit(size_t programLimit);

}  // namespace db::detail
