#pragma once
// Ends this process with SIGKILL right after the Nth commit any SQLite database of the process
// writes, the way a workstation dies at that moment: a file system layer of SQLite's own (a VFS
// over the default one) watches the write-ahead logs. A commit is in the log once its commit
// frame (a frame whose header names the database size after the commit) is written whole; the
// process is killed right after that write, before SQLite writes anything else. A transaction
// over an attached database commits each file in turn, so the points between two files' commits
// are among those counted. On the database server a commit is the server's answer to COMMIT:
// the process is killed as soon as it has it, before it does anything else.
namespace killer {

// From now on, the Nth commit (counted from 1) kills the process. Installs the layer as the
// default file system layer: connections opened afterwards are watched.
void KillAfterCommit(int n);

// On the database server: as soon as the server has begun the Nth transaction that writes
// (counted from 1), another session ends this one's, as a restart of the server or a network
// that drops the workstation does; the process goes on. The server's place is the one the test
// gives its workers (QUORVANE_TEST_DB_SERVER).
void EndSessionAtBegin(int n);
// Whether a session was ended so.
bool SessionEnded();

}  // namespace killer
