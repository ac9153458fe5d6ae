#pragma once
// What the HTTP and transfer components share of libcurl: its one-time initialisation and
// owners of its handles and lists.
#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <string>

namespace net::detail {

// Initialises libcurl once per process; throws NetError when it cannot.
void GlobalInit();

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct FileDeleter {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// Appends a line to a libcurl list; throws std::bad_alloc when it cannot.
void Append(Slist& list, const std::string& line);

// A download's temporary file in the folder of its target. It is removed when the object
// ends, unless MoveTo gave it its name. Every failure throws NetError with code 23 (local
// write failed) and the system's reason.
class PartialFile {
 public:
  explicit PartialFile(const std::string& folder);
  ~PartialFile();
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  std::FILE* Stream() const { return out_.get(); }
  const std::string& Path() const { return path_; }
  // Writes everything to disk and closes the file.
  void Finish();
  // Gives the finished file its name, with the permissions mode (-1: those of a file the
  // process creates). With replace an existing target is replaced; without, an existing target
  // fails the move and stays as it was.
  void MoveTo(const std::string& target, bool replace, int mode = -1);

 private:
  std::string path_;
  std::unique_ptr<std::FILE, FileDeleter> out_;
};

}  // namespace net::detail
