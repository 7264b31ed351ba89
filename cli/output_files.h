#pragma once

// What the command line writes: the standard output, and the files of --screenshot and --record,
// each opened before the session starts so that a complaint about one is seen and nothing runs
// for nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "display/image/picture.h"
#include "display/input/key_script.h"
#include "display/result.h"
#include "display/screen.h"
#include "system/files.h"

namespace cli {

// Called first of all: a standard descriptor that is closed is opened on /dev/null, so that no
// file the program opens takes its number (and gets the closing notice). Writing to a standard
// output that was closed still fails.
void KeepStandardDescriptors();

// Whether the standard output was closed when the program started.
bool StandardOutputClosed();

// The columns of the terminal that the standard output is, or 80 where it says none.
int StandardOutputColumns();

// Writes to the standard output; a failure names `what` ("la ayuda") and the reason.
display::Status WriteStandardOutput(std::string_view text, std::string_view what);

// Refuses an output that is the same file as an input or as the other output, as a usage error:
// the same device and inode where the file exists, else the same path made absolute.
display::Status CheckDistinctFiles(const Options& options);

// Refuses, as a usage error, an output named by a symbolic link that leads to a file, a folder or
// nothing: no output is written through a link. One that leads to a device or a pipe
// (/dev/stdout) is written as it stands.
display::Status CheckOutputLinks(const Options& options);

// Refuses, as usage errors, the names of the `pictures` pictures of a script's <Foto> marks (see
// PictureName) as CheckDistinctFiles and CheckOutputLinks refuse the other outputs': one that is
// the same file as an input or output named, or a symbolic link to write through.
display::Status CheckPictureNames(const Options& options, std::uint64_t pictures);

// Refuses, as a usage error, a --screenshot name that does not end in .png (in any case): the
// picture is PNG whatever the name says. The standard output (-) and a device, pipe or folder
// that has the name are left to be written, or refused, as they stand.
display::Status CheckScreenshotName(const Options& options);

// Whether the key script may hold <Foto>: only with a --screenshot name ending in .png, which
// numbers its pictures (and --screenshot is headless only).
display::PictureRule PictureRuleOf(const Options& options);

// The name of the n-th picture of a script's <Foto> marks, from 1: the --screenshot name with
// "-n" before its ".png" (clase.png gives clase-1.png, clase-2.png...).
std::string PictureName(std::string_view screenshot, int n);

// The picture of the screen as --screenshot and the <Foto> marks write it: with `hide_readouts`
// (--hide-readouts), the frequency and amplitude readouts blanked as empty cells.
display::IndexedImage PictureToWrite(const display::Screen& screen, bool hide_readouts);

// The pictures of a script's <Foto> marks, one PNG file each, numbered from the --screenshot
// name, `scale` times the screen's size, as PictureToWrite makes them; each replaces an older file
// of its name only once it is complete, as --screenshot does. A picture that cannot be written is
// told afterwards, and the session goes on.
class ScriptPictures {
 public:
  ScriptPictures(std::string screenshot, int scale, bool hide_readouts)
      : screenshot_(std::move(screenshot)), scale_(scale), hide_readouts_(hide_readouts) {}

  void Take(const display::Screen& screen);
  // Why each picture that could not be written was not.
  const std::vector<display::Failure>& failures() const { return failures_; }

 private:
  std::string screenshot_;
  int scale_;
  bool hide_readouts_;
  int taken_ = 0;
  std::vector<display::Failure> failures_;
};

// The file of --record. Each key is written as the program reads it, at once, so that a kill
// loses none. The file takes the place of an older recording whole, at the first key written (or
// at the end of a session without keys): until then the older one is as it was, and a session
// that never starts leaves it so.
class Record {
 public:
  explicit Record(sys::OutputFile file) : file_(std::move(file)) {}

  // One key's script form; a failure is kept for Finish, and what follows is dropped.
  void Append(std::string_view form);
  // Gives the recording its name if no key did, and closes it: the first failure, if any.
  display::Status Finish();

 private:
  sys::OutputFile file_;
  std::optional<display::Failure> failure_;
};

}  // namespace cli
