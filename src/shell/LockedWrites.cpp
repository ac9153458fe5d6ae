#include "shell/LockedWrites.h"

#include "platform/db/Errors.h"
#include "platform/ui/Messages.h"

bool IsRecordLocked(const std::exception& error) {
  if (const auto* db = dynamic_cast<const db::DbError*>(&error); db && db->IsLockConflict()) return true;
  return std::string(error.what()).find("NativeError = 5035") != std::string::npos;
}

bool WriteRetryingLocks(const std::function<void()>& write, const std::string& retryText,
                        const std::string& lastText) {
  for (int tried = 1;; ++tried) {
    try {
      write();
      return true;
    } catch (const std::exception& e) {
      if (!IsRecordLocked(e)) throw;
    }
    ui::ShowMessage(tried < kLockedWriteTries ? retryText : lastText);
    if (tried == kLockedWriteTries) return false;
  }
}
