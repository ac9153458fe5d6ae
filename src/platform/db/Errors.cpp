#include "platform/db/Errors.h"

namespace db {

DbError LockConflict(const std::string& what) {
  return DbError("Error 7008: " + what + " NativeError = 5035 The record is locked by another user", kLockConflict);
}

DbError ConnectionLost(const std::string& message) { return DbError(message, kConnectionLost); }

}  // namespace db
