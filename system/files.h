#pragma once

// Files as the program writes them: the system's reason for a failure, in the user's language, and
// output files that take the place of an older one only once they are complete.

#include <string>
#include <string_view>
#include <utility>

#include "display/result.h"

namespace sys {

// Why a call of the system failed (its error number), in the user's language (LC_MESSAGES) as the
// system words it; in Spanish, the program's own language, where the user's locale names no
// language (C, POSIX). The one place the program turns an error number into words.
std::string SystemReason(int error);

// An open file descriptor, closed with its owner.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept;
  ~Descriptor();

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closes it now; a failure, with the system's reason, means what was written may be lost.
  display::Status Close();

 private:
  // Closes it: the error number of a close that failed, or 0. Async-signal-safe.
  int CloseFd() noexcept;

  int fd_ = -1;
};

// Writes all of `bytes` to `fd`, in as many pieces as the system takes; a failure carries the
// system's reason.
display::Status WriteAll(int fd, std::string_view bytes);

// Whether a new file can take the name `path`: its last part no longer than its folder's file
// system allows, and the whole, and the hidden name it has meanwhile, no longer than a path may
// be. A failure names the file as `what` and the path, as OutputFile's do.
display::Status CheckNewName(const std::string& path, std::string_view what);

// A file written to take the name `path` once it is complete. Until then it has no name in the
// folder of `path` (or a short hidden temporary one, where the file system cannot have a file
// without one), so that whatever happens meanwhile (a full disk, a kill, another program writing
// the same name) a file of that name is either the old one whole or a new one whole. The name
// itself is replaced: a symbolic link of that name goes, and the file it leads to stays as it
// was. A device or a pipe of that name, or that a link of that name leads to (/dev/stdout, a
// FIFO), is written as it stands. Failures name the file as `what` and the path ("la imagen
// x.png") with the reason.
class OutputFile {
 public:
  static display::Result<OutputFile> Create(const std::string& path, std::string_view what);
  // The standard output, written as it stands.
  static OutputFile StandardOutput(std::string_view what);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  // A file never given its name is removed.
  ~OutputFile();

  display::Status Write(std::string_view bytes);
  // Gives the file its name once what was written has reached the disk, replacing the file that
  // had it; the signals that end the program are held off while it has a hidden name, so that it
  // leaves none. It stays open for more writes, which go to the file now under that name.
  display::Status Commit();
  // Gives the file the name `path`, in the folder of the one it was created for, unless a file
  // already has that name: false then, and the file is still to be given a name.
  display::Result<bool> CommitAsNew(const std::string& path);
  // Closes it; a failure means that what was written may not all be in the file.
  display::Status Close();

  bool committed() const { return committed_; }
  // The file's name: the one it takes, or took.
  const std::string& path() const { return path_; }

 private:
  OutputFile() = default;
  display::Failure Failed(int error) const;
  display::Failure Failed(const display::Failure& system) const;

  Descriptor fd_;
  int standard_fd_ = -1;   // the standard output's descriptor, not owned
  std::string path_;       // the name it takes
  std::string temporary_;  // the hidden name it has meanwhile; empty while it has none
  std::string shown_;      // how messages name it
  bool in_place_ = false;  // written as it stands: a device, a pipe, the standard output
  bool committed_ = false;
};

}  // namespace sys
