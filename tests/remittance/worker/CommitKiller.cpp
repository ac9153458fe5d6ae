#include "CommitKiller.h"

#include <dlfcn.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace killer {

namespace {

sqlite3_vfs* base = nullptr;
sqlite3_vfs vfs;
sqlite3_io_methods methods;

}  // namespace

int killAt = 0;   // 0: no commit kills
int commits = 0;  // the commits counted so far, of the files and of the server
int endAt = 0;    // 0: no session ends
int begins = 0;   // the transactions that write begun so far on the server
bool ended = false;

// Ends the server session of process pid from a session of its own, and waits until it is gone.
void EndSession(int pid) {
  const char* place = std::getenv("QUORVANE_TEST_DB_SERVER");
  PGconn* other = PQconnectdb(place ? place : "");
  const std::string id = std::to_string(pid);
  const char* values[] = {id.c_str()};
  PQclear(PQexecParams(other, "SELECT pg_terminate_backend($1::integer)", 1, nullptr, values, nullptr, nullptr, 0));
  for (int i = 0; i < 500; ++i) {
    PGresult* r = PQexecParams(other, "SELECT 1 FROM pg_stat_activity WHERE pid = $1::integer", 1, nullptr, values,
                               nullptr, nullptr, 0);
    const bool gone = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 0;
    PQclear(r);
    if (gone) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  PQfinish(other);
  ended = true;
}

namespace {

// The layer's file: the default layer's file follows it in the same allocation.
struct File {
  sqlite3_file file;
  sqlite3_file* real;
  bool wal;
  bool commitPending;  // the last write was a commit frame's header: its page comes next
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  File* file = reinterpret_cast<File*>(f);
  const int rc = file->real->pMethods->xWrite(file->real, data, amount, offset);
  if (!file->wal || rc != SQLITE_OK) return rc;
  if (file->commitPending) {
    file->commitPending = false;
    if (++commits == killAt) kill(getpid(), SIGKILL);
  }
  // A frame header is 24 bytes after the log's 32-byte header; bytes 4-7 are the database's size
  // after the commit in a commit frame, 0 in any other.
  if (amount == 24 && offset >= 32 && BigEndian32(static_cast<const unsigned char*>(data) + 4) != 0)
    file->commitPending = true;
  return rc;
}

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* d, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), d, n, o); }
int Truncate(sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); }
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); }
int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int CheckReserved(sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); }
int FileControl(sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int Characteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int pg, int sz, int w, void volatile** p) {
  return Real(f)->pMethods->xShmMap(Real(f), pg, sz, w, p);
}
int ShmLock(sqlite3_file* f, int o, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), o, n, flags); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int del) { return Real(f)->pMethods->xShmUnmap(Real(f), del); }
int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); }
int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); }

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  File* file = reinterpret_cast<File*>(f);
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  file->wal = (flags & SQLITE_OPEN_WAL) != 0;
  file->commitPending = false;
  const int rc = base->xOpen(base, name, file->real, flags, outFlags);
  // SQLite calls xClose only when pMethods is set: a failed open leaves it unset.
  file->file.pMethods = file->real->pMethods ? &methods : nullptr;
  return rc;
}

}  // namespace

void KillAfterCommit(int n) {
  base = sqlite3_vfs_find(nullptr);
  killAt = n;
  std::memcpy(&vfs, base, sizeof vfs);
  vfs.zName = "commit-killer";
  vfs.szOsFile = static_cast<int>(sizeof(File)) + base->szOsFile;
  vfs.xOpen = Open;
  vfs.pNext = nullptr;
  methods = sqlite3_io_methods{3,         Close,        Read,       Write,          Truncate,        Sync,
                               FileSize,  Lock,         Unlock,     CheckReserved,  FileControl,     SectorSize,
                               Characteristics, ShmMap, ShmLock,    ShmBarrier,     ShmUnmap,        Fetch,
                               Unfetch};
  sqlite3_vfs_register(&vfs, 1);
}

void EndSessionAtBegin(int n) { endAt = n; }

bool SessionEnded() { return ended; }

}  // namespace killer

// libpq's statement without a prepared name, which the layer sends BEGIN and COMMIT with: this
// program's own comes before the library's, runs the library's, and counts the commits and the
// transactions the server answered.
extern "C" PGresult* PQexecParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                                  const char* const* paramValues, const int* paramLengths, const int* paramFormats,
                                  int resultFormat) {
  using Real = PGresult* (*)(PGconn*, const char*, int, const Oid*, const char* const*, const int*, const int*, int);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "PQexecParams"));
  PGresult* result = real(conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat);
  if (killer::killAt > 0 && std::strcmp(command, "COMMIT") == 0 && PQresultStatus(result) == PGRES_COMMAND_OK &&
      ++killer::commits == killer::killAt) {
    kill(getpid(), SIGKILL);
  }
  if (killer::endAt > 0 && std::strcmp(command, "BEGIN") == 0 && PQresultStatus(result) == PGRES_COMMAND_OK &&
      ++killer::begins == killer::endAt) {
    killer::EndSession(PQbackendPID(conn));
  }
  return result;
}
