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

// What failed, in the clerk's words where the error's own are the library's or the database's
// (no memory left, whichever found it).
// A step's error that says so in these words already (a step inside a step) keeps its own.
inline std::string WhatFailed(const std::exception& e) {
  static const std::string kNoMemory = "The computer had no memory left.";
  const std::string what = e.what();
  return db::IsOutOfMemory(e) && what.find(kNoMemory) == std::string::npos ? kNoMemory : what;
}

template <class F>
void RunStep(const std::string& message, F&& write) {
  try {
    write();
  } catch (const db::DbError& e) {
    throw db::DbError(message + "\n" + WhatFailed(e), e.NativeError());
  } catch (const std::exception& e) {
    throw db::DbError(message + "\n" + WhatFailed(e), db::IsOutOfMemory(e) ? db::kOutOfMemory : 0);
  }
}

}  // namespace posting
