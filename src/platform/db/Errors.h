#pragma once
// Errors raised by the database layer.
#include <stdexcept>
#include <string>

namespace db {

// The native error code of a lock conflict; callers retry when the text of an error contains
// "NativeError = 5035".
inline constexpr int kLockConflict = 5035;
// The layer's own code of a session the database server ended (a restart, a network that dropped
// the workstation): no server gives it (named after the server's SQLSTATE 08006).
inline constexpr int kConnectionLost = -8006;
// The layer's own code of a statement that found no memory left (SQLite's or the server's out of
// memory; named after the server's SQLSTATE 53200).
inline constexpr int kOutOfMemory = -53200;

// Any failure of the database layer. The text names what failed: the SQLite message plus the first
// line of the statement, or the layer's own message ("Field 'x' not found", "Parameter 'x' not set").
class DbError : public std::runtime_error {
 public:
  explicit DbError(const std::string& message, int nativeError = 0)
      : std::runtime_error(message), nativeError_(nativeError) {}
  int NativeError() const { return nativeError_; }
  bool IsLockConflict() const { return nativeError_ == kLockConflict; }
  bool IsConnectionLost() const { return nativeError_ == kConnectionLost; }
  bool IsOutOfMemory() const { return nativeError_ == kOutOfMemory; }

 private:
  int nativeError_;
};

// The program or the database found no memory left: std::bad_alloc, or a DbError that says so.
bool IsOutOfMemory(const std::exception& e);

// A lock conflict: "Error 7008: <what> NativeError = 5035 The record is locked by another user".
DbError LockConflict(const std::string& what);

// The connection to the database server was lost; message says so in the clerk's words.
DbError ConnectionLost(const std::string& message);

}  // namespace db
