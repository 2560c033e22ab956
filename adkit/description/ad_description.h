#pragma once

#include <string>
#include <vector>

namespace bbsad {

// One line of text from the description, with where it came from so that a
// line too wide for its place can be named.
struct AdLine {
  std::string text;
  int source_line = 0;
};

// What an advertisement says: a title across the top, a block of lines on
// each side of the emblem, and a banner near the bottom. Blank lines inside
// a block are kept as gaps.
struct AdDescription {
  AdLine title;
  std::vector<AdLine> left;
  std::vector<AdLine> right;
  AdLine banner;
};

struct AdParse {
  AdDescription ad;
  std::string error;  // empty when the description is usable
};

// Each side block holds this many lines at most, gaps included.
inline constexpr std::size_t max_block_lines = 8;

// Reads the description's text. Sections start with [title], [left],
// [right] or [banner]; lines whose first non-blank character is # are
// comments. name labels messages ("ad.txt:7: ...").
AdParse parse_ad_description(const std::string& text, const std::string& name);

}  // namespace bbsad
