#pragma once
// Writes to the practice database that another user's hold on a record may stop: the clerk is
// told and the write is tried again, three tries at most.
#include <exception>
#include <functional>
#include <string>

inline constexpr int kLockedWriteTries = 3;

// Whether the error is another user's hold on the record or the database: the database layer's
// lock conflict, or any error whose text carries "NativeError = 5035".
bool IsRecordLocked(const std::exception& error);

// Runs write. While another user's lock stops it the clerk is told (retryText after a failed
// try, lastText after the last) and it is tried again, kLockedWriteTries tries in all. True when
// it was written, false when every try found the record locked. Other errors reach the caller.
bool WriteRetryingLocks(const std::function<void()>& write, const std::string& retryText,
                        const std::string& lastText);
