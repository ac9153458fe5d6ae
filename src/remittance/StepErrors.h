#pragma once
// The errors of a posting step: a failure is raised again as db::DbError with the step's message,
// a line break and the error's text, so that the clerk reads what was being done and why it
// failed. A lock conflict stays one (its NativeError is kept), so that callers can tell it apart.
#include <exception>
#include <string>

#include "platform/db/Errors.h"

namespace posting {

template <class F>
void RunStep(const std::string& message, F&& write) {
  try {
    write();
  } catch (const db::DbError& e) {
    throw db::DbError(message + "\n" + e.what(), e.NativeError());
  } catch (const std::exception& e) {
    throw db::DbError(message + "\n" + e.what());
  }
}

}  // namespace posting
