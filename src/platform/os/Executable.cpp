#include "platform/os/Executable.h"

#include <elf.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "platform/os/Folders.h"

namespace os {
namespace {

// The identification bytes, the type and the machine: the first 20 bytes of every ELF header.
constexpr size_t kHeadSize = 20;
using Head = std::array<unsigned char, kHeadSize>;

bool ReadHead(const std::string& path, Head& head) {
  std::ifstream in(path, std::ios::binary);
  return in && in.read(reinterpret_cast<char*>(head.data()), head.size()) && in.gcount() == kHeadSize;
}

std::uint16_t Half(const Head& head, size_t at) {
  // In the file's byte order, which is checked to be this machine's before this is read.
  std::uint16_t v;
  std::memcpy(&v, head.data() + at, sizeof v);
  return v;
}

}  // namespace

bool IsProgramForThisMachine(const std::string& path, std::string& why) {
  Head own{}, head{};
  if (!ReadHead(ExecutablePath(), own)) {
    why = "of unknown kind: this machine's program format cannot be read from " + ExecutablePath();
    return false;
  }
  if (!ReadHead(path, head) || std::memcmp(head.data(), ELFMAG, SELFMAG) != 0) {
    why = "not a program (no ELF header)";
    return false;
  }
  if (head[EI_CLASS] != own[EI_CLASS] || head[EI_DATA] != own[EI_DATA]) {
    why = "a program for another word size or byte order";
    return false;
  }
  const std::uint16_t type = Half(head, 16);
  if (type != ET_EXEC && type != ET_DYN) {
    why = "not an executable program";
    return false;
  }
  if (Half(head, 18) != Half(own, 18)) {
    why = "a program for another processor";
    return false;
  }
  return true;
}

}  // namespace os
