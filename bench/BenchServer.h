#pragma once
// A database of a benchmark's own on the PostgreSQL server that QUORVANE_BENCH_SERVER names (a
// connection string of the server's maintenance database), made when the benchmark starts and
// dropped when it ends. Header only.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/db/RemoteServer.h"

namespace bench {

class ServerDatabase {
 public:
  ServerDatabase() {
    const char* server = std::getenv("QUORVANE_BENCH_SERVER");
    if (!server || !*server) return;
    server_ = server;
    name_ = "qvbench_" + std::to_string(getpid());
    db::remote::Session admin(server_);
    admin.Exec("DROP DATABASE IF EXISTS " + name_);
    admin.Exec("CREATE DATABASE " + name_);
  }
  ~ServerDatabase() {
    if (name_.empty()) return;
    db::remote::SetServer("", "");
    try {
      db::remote::Session(server_).Exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception& e) {
      std::fprintf(stderr, "bench: the database %s is left on the server: %s\n", name_.c_str(), e.what());
    }
  }
  ServerDatabase(const ServerDatabase&) = delete;
  ServerDatabase& operator=(const ServerDatabase&) = delete;

  // The connection string of the database; "" when the benchmark runs on the files.
  std::string ConnectionString() const { return name_.empty() ? "" : server_ + " dbname=" + name_; }

 private:
  std::string server_, name_;
};

}  // namespace bench
