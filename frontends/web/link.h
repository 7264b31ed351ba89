#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "display/result.h"

namespace frontends {

// The keys a link to the page carries: its query's `keys` parameter, a key script in the syntax
// of the command line's --keys, percent-encoded ("+" stays a plus sign). None without one.
// Fails (the message naming "?keys=", with the place in the script as the command line shows
// it) when the parameter is not percent-encoded text or not a good script, or when the script is
// longer than 64 KiB, which the page's memory holds with room to spare.
// `query` is the link's query as location.search gives it: empty or "?" and name=value pairs
// joined by "&"; the first `keys` counts.
display::Result<std::deque<std::string>> LinkKeys(std::string_view query);

}  // namespace frontends
