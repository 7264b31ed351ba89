#pragma once

// What the command line writes: the standard output, and the files of --screenshot and --record,
// each opened before the session starts so that a complaint about one is seen and nothing runs
// for nothing.

#include <optional>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "display/result.h"
#include "system/files.h"

namespace cli {

// Called first of all: a standard descriptor that is closed is opened on /dev/null, so that no
// file the program opens takes its number (and gets the closing notice). Writing to a standard
// output that was closed still fails.
void KeepStandardDescriptors();

// Whether the standard output was closed when the program started.
bool StandardOutputClosed();

// Writes to the standard output; a failure names `what` ("la ayuda") and the reason.
display::Status WriteStandardOutput(std::string_view text, std::string_view what);

// Refuses an output that is the same file as an input or as the other output, as a usage error:
// the same device and inode where the file exists, else the same path made absolute.
display::Status CheckDistinctFiles(const Options& options);

// The file of --record. Each key is written as the program reads it, at once, so that a kill
// loses none. The file takes the place of an older recording whole, at the first key written (or
// at the end of a session without keys): until then the older one is as it was, and a session
// that never starts leaves it so.
class Record {
 public:
  explicit Record(display::OutputFile file) : file_(std::move(file)) {}

  // One key's script form; a failure is kept for Finish, and what follows is dropped.
  void Append(std::string_view form);
  // Gives the recording its name if no key did, and closes it: the first failure, if any.
  display::Status Finish();

 private:
  display::OutputFile file_;
  std::optional<display::Failure> failure_;
};

}  // namespace cli
