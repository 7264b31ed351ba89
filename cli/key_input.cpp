#include "cli/key_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "system/files.h"

namespace cli {

namespace {

using display::Failure;
using display::ScriptSource;
using sys::Descriptor;

// A script held by the command line itself.
class OwnedText : public ScriptSource {
 public:
  explicit OwnedText(std::string text) : text_(std::move(text)), source_(text_) {}
  display::Result<std::size_t> Read(char* into, std::size_t size) override {
    return source_.Read(into, size);
  }

 private:
  std::string text_;
  display::StringSource source_;
};

std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// How messages name the script of --keys-file: a file, or the standard input for "-".
struct ScriptName {
  std::string where;  // before the place in the script: "s.txt, byte 3"
  std::string what;   // after a verb: "no se puede leer el guion s.txt"
};

ScriptName NameOf(const std::string& path, bool standard_input) {
  if (standard_input) {
    return {"la entrada est\u00e1ndar", "el guion de la entrada est\u00e1ndar"};
  }
  return {path, "el guion " + path};
}

Failure CannotRead(const ScriptName& name, int error) {
  return {"no se puede leer " + name.what + ": " + sys::SystemReason(error)};
}

// The script is checked and run a block at a time: each block that runs must be the one checked.
constexpr std::size_t kBlock = std::size_t{64} << 10;

// A 64-bit FNV-1a sum, to tell whether a block reads as it did.
class Checksum {
 public:
  void Add(std::string_view bytes) {
    for (const char c : bytes) {
      value_ = (value_ ^ static_cast<std::uint8_t>(c)) * 0x100000001B3u;
    }
  }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 0xCBF29CE484222325u;
};

// What the check read of a script: its length and the sum of each kBlock bytes of it, the last
// block shorter; a few kilobytes however long the script.
struct Fingerprint {
  std::vector<std::uint64_t> blocks;
  std::uint64_t length = 0;
};

ssize_t ReadAt(int fd, char* into, std::size_t size, std::uint64_t offset, bool seekable) {
  ssize_t n = 0;
  do {
    n = seekable ? pread(fd, into, size, static_cast<off_t>(offset)) : read(fd, into, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

// The script as the check reads it, from its start: a regular file at an offset of its own, so
// that the same open file can be read again; a file that cannot be read so (a pipe) as it comes,
// each piece copied to `copy`. Keeps the fingerprint of what it read.
class CheckedText : public ScriptSource {
 public:
  CheckedText(int fd, ScriptName name, bool seekable, int copy = -1)
      : fd_(fd), name_(std::move(name)), seekable_(seekable), copy_(copy) {}

  display::Result<std::size_t> Read(char* into, std::size_t size) override {
    const ssize_t n = ReadAt(fd_, into, size, print_.length, seekable_);
    if (n < 0) return CannotRead(name_, errno);
    std::string_view piece(into, static_cast<std::size_t>(n));
    if (copy_ >= 0) {
      if (const display::Status copied = sys::WriteAll(copy_, piece); !copied) {
        return Failure{"no se puede leer " + name_.what + ": no se puede copiar en " +
                       TemporaryFolder() + ": " + copied.failure().message};
      }
    }
    while (!piece.empty()) {
      const std::size_t take = std::min(piece.size(), kBlock - print_.length % kBlock);
      sum_.Add(piece.substr(0, take));
      piece.remove_prefix(take);
      print_.length += take;
      if (print_.length % kBlock == 0) EndBlock();
    }
    return static_cast<std::size_t>(n);
  }

  // What was read, once the check is over.
  Fingerprint TakeFingerprint() {
    if (print_.length % kBlock != 0) EndBlock();
    return std::move(print_);
  }

 private:
  void EndBlock() {
    print_.blocks.push_back(sum_.value());
    sum_ = Checksum();
  }

  int fd_;
  ScriptName name_;
  bool seekable_;
  int copy_;
  Fingerprint print_;
  Checksum sum_;
};

// The checked script read again as it runs, from a file that can be read at an offset: a block at
// a time, each handed out only once it sums as it did at the check. A file changed since (written
// over, cut short) fails there, and the script stops before any key that was not checked.
class ReplayedText : public ScriptSource {
 public:
  ReplayedText(std::shared_ptr<Descriptor> fd, ScriptName name, Fingerprint print)
      : fd_(std::move(fd)), name_(std::move(name)), print_(std::move(print)) {}

  display::Result<std::size_t> Read(char* into, std::size_t size) override {
    if (next_ == block_.size()) {
      if (read_ == print_.length) return std::size_t{0};
      OSC_TRY(LoadBlock());
    }
    const std::size_t n = std::min(size, block_.size() - next_);
    std::memcpy(into, block_.data() + next_, n);
    next_ += n;
    return n;
  }

 private:
  display::Status LoadBlock() {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, print_.length - read_));
    block_.resize(want);
    next_ = 0;
    for (std::size_t got = 0; got < want;) {
      const ssize_t n = ReadAt(fd_->get(), block_.data() + got, want - got, read_ + got, true);
      if (n < 0) return CannotRead(name_, errno);
      if (n == 0) return Changed();
      got += static_cast<std::size_t>(n);
    }
    Checksum sum;
    sum.Add(block_);
    if (sum.value() != print_.blocks[read_ / kBlock]) return Changed();
    read_ += want;
    return display::Done{};
  }

  Failure Changed() {
    block_.clear();
    return {name_.what + " ha cambiado mientras se tecleaba: la sesi\u00f3n se ha detenido"};
  }

  std::shared_ptr<Descriptor> fd_;
  ScriptName name_;
  Fingerprint print_;
  std::string block_;       // the block being handed out, checked
  std::size_t next_ = 0;    // the next byte of it to hand out
  std::uint64_t read_ = 0;  // where the next block starts
};

// A file without a name in the temporary folder, gone with its descriptor.
display::Result<std::shared_ptr<Descriptor>> CopyAside(const ScriptName& name) {
  const std::string folder = TemporaryFolder();
  auto copy =
      std::make_shared<Descriptor>(open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (!*copy) {
    std::string path = folder + "/osciloscopio-guion-XXXXXX";
    *copy = Descriptor(mkostemp(path.data(), O_CLOEXEC));
    if (*copy) unlink(path.c_str());
  }
  if (!*copy) {
    return Failure{"no se puede leer " + name.what + ": no se puede copiar en " + folder + ": " +
                   sys::SystemReason(errno)};
  }
  return copy;
}

display::Result<std::unique_ptr<display::KeySequence>> LoadFile(const std::string& path,
                                                                bool standard_input,
                                                                display::PictureRule pictures,
                                                                std::uint64_t* picture_count) {
  const ScriptName name = NameOf(path, standard_input);
  auto fd = std::make_shared<Descriptor>(standard_input
                                             ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                                             : open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!*fd) return CannotRead(name, errno);
  struct stat info {};
  if (fstat(fd->get(), &info) != 0) return CannotRead(name, errno);
  if (S_ISDIR(info.st_mode)) return CannotRead(name, EISDIR);
  // A regular file is read where it is: the standard input from where it stands, as a pipe is.
  const bool seekable = S_ISREG(info.st_mode) && !standard_input;
  std::shared_ptr<Descriptor> replayed = fd;
  if (!seekable) {
    OSC_ASSIGN_OR_RETURN(replayed, CopyAside(name));
  }
  CheckedText checked(fd->get(), name, seekable, seekable ? -1 : replayed->get());
  OSC_ASSIGN_OR_RETURN(
      const std::uint64_t keys,
      display::CheckKeyScript(checked, name.where, std::move(pictures), picture_count));
  return std::unique_ptr<display::KeySequence>(std::make_unique<display::ScriptReplay>(
      std::make_unique<ReplayedText>(replayed, name, checked.TakeFingerprint()), keys));
}

}  // namespace

display::Result<std::unique_ptr<display::KeySequence>> LoadKeys(const Options& options,
                                                                display::PictureRule pictures,
                                                                std::uint64_t* picture_count) {
  if (options.keys_file) {
    return LoadFile(*options.keys_file, NamesStandardStream(options, &Options::keys_file),
                    std::move(pictures), picture_count);
  }
  if (!options.keys) {
    if (picture_count != nullptr) *picture_count = 0;
    return std::unique_ptr<display::KeySequence>(
        std::make_unique<display::KeyList>(std::deque<display::KeyStep>{}));
  }
  OwnedText checked(*options.keys);
  OSC_ASSIGN_OR_RETURN(
      const std::uint64_t keys,
      display::CheckKeyScript(checked, "--keys", std::move(pictures), picture_count));
  return std::unique_ptr<display::KeySequence>(
      std::make_unique<display::ScriptReplay>(std::make_unique<OwnedText>(*options.keys), keys));
}

}  // namespace cli
