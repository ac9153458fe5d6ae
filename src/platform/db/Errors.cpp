#include "platform/db/Errors.h"

#include <new>

namespace db {

DbError LockConflict(const std::string& what) {
  return DbError("Error 7008: " + what + " NativeError = 5035 The record is locked by another user", kLockConflict);
}

DbError ConnectionLost(const std::string& message) { return DbError(message, kConnectionLost); }

bool IsOutOfMemory(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e)) return true;
  const auto* error = dynamic_cast<const DbError*>(&e);
  return error && error->IsOutOfMemory();
}

}  // namespace db
