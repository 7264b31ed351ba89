#pragma once

#include <cstdint>
#include <memory>

#include "cli/options.h"
#include "display/input/key_script.h"
#include "display/result.h"

namespace cli {

// The keys of --keys or --keys-file, none when neither is given: the script is checked whole
// first, as a stream, and then read again as the program asks for its keys, so that it costs the
// same memory however long it is. A file that can only be read once (a pipe, a terminal, the
// standard input that --keys-file - names) is copied aside as it is checked, to a file without a
// name in the temporary folder. The file is read again in blocks, each one only once it sums as
// it did at the check: a file changed in place since fails its keys there (KeySequence::Fault),
// so that no key runs that was not checked. Fails when the
// file cannot be read or the script is bad or longer than display::kMaxKeyScriptBytes; the
// message names the place, with the script's text around it and a mark under the offending
// character. A <Foto> of the script is refused as `pictures` says; how many the script holds goes
// to `picture_count` where one is given.
display::Result<std::unique_ptr<display::KeySequence>> LoadKeys(
    const Options& options, display::PictureRule pictures, std::uint64_t* picture_count = nullptr);

}  // namespace cli
