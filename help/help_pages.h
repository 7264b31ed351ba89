#pragma once

// The text of the help program: pages that each fit an 80 x 25 terminal, with the prompt on the
// row below them.

#include <span>
#include <string_view>
#include <vector>

namespace help {

inline constexpr int kColumns = 80;
// A page's rows: its heading, the rule under it and its lines. The 25th row holds the prompt.
inline constexpr int kPageRows = 24;

// Text is UTF-8, every line at most kColumns characters.
struct Page {
  std::string_view heading;
  std::vector<std::string_view> lines;
};

// The pages in reading order.
std::span<const Page> HelpPages();

}  // namespace help
