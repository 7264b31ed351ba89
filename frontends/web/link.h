#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "display/result.h"
#include "frontends/web/practice.h"

namespace frontends {

// The keys a link to the page carries: its query's `keys` parameter, a key script in the syntax
// of the command line's --keys, percent-encoded ("+" stays a plus sign). None without one.
// Fails (the message naming "?keys=", with the place in the script as the command line shows
// it) when the parameter is not percent-encoded text or not a good script, or when the script is
// longer than 64 KiB, which the page's memory holds with room to spare.
// `query` is the link's query as location.search gives it: empty or "?" and name=value pairs
// joined by "&"; the first `keys` counts.
display::Result<std::deque<std::string>> LinkKeys(std::string_view query);

// The key strings of a script, one that has no <Foto> (a link's, once checked, or a practice's);
// fails with the command line's message where it does not parse.
display::Result<std::deque<std::string>> ScriptKeys(std::string_view script);

// The practice a link carries: its query's `practica` parameter, a code or "azar"
// (DecodePractice), taken as it stands; none without one. Fails with DecodePractice's message,
// and when the link has a `keys` parameter too, which a practice does not take. The first
// `practica` counts.
display::Result<std::optional<Practice>> LinkPractice(std::string_view query);

}  // namespace frontends
