#pragma once
// The errors of a posting step: a failure is raised again as db::DbError with the step's message,
// a line break and the error's text, so that the clerk reads what was being done and why it
// failed. A lock conflict stays one (its NativeError is kept), and so does a lack of memory, so
// that callers can tell them apart.
#include <exception>
#include <new>
#include <string>

#include "platform/db/Errors.h"

namespace posting {

// What failed, in the clerk's words where the error has none of its own (no memory left).
inline std::string WhatFailed(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "The computer had no memory left.";
  return e.what();
}

template <class F>
void RunStep(const std::string& message, F&& write) {
  try {
    write();
  } catch (const db::DbError& e) {
    throw db::DbError(message + "\n" + e.what(), e.NativeError());
  } catch (const std::exception& e) {
    throw db::DbError(message + "\n" + WhatFailed(e), db::IsOutOfMemory(e) ? db::kOutOfMemory : 0);
  }
}

}  // namespace posting
