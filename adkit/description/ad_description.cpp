/*
 * Turns the text of an ad description into an AdDescription, or into one error message naming the
 * source and line. parse_ad_description hands the text to a one-shot Parser, whose run splits it
 * into lines and passes each to take. take drops comments, switches section through open on a
 * header line, and stores text into the title, banner or side blocks of the result it builds. The
 * first error stops the reading. finish runs only when no line failed: it trims blank lines at the
 * ends of the side blocks, then checks that every section has content and that neither block is
 * too long.
 */
#include "adkit/description/ad_description.h"

#include <glib.h>

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace bbsad {

namespace {

// Strips spaces, tabs and carriage returns at both ends, so "  [left] \t" becomes "[left]". A line
// made only of those gives an empty view.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// What is wrong with a line's bytes as UTF-8 text, or empty. GLib's check
// refuses overlong forms, surrogates and code points beyond U+10FFFF; a NUL
// is named on its own, since it would silently cut the line short.
std::string utf8_problem(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) {
    return "a NUL character";
  }
  const char* end = nullptr;
  if (g_utf8_validate_len(text.data(), text.size(), &end) == FALSE) {
    // g_utf8_validate_len leaves end at the first bad byte. The reported position counts from 1,
    // so a bad third byte is reported as byte 3.
    return "not UTF-8 text (a bad byte sequence at byte " + std::to_string(end - text.data() + 1) +
           " of the line)";
  }
  return {};
}

// The next line and the rest after its end: "\n", "\r\n" or a lone "\r".
std::pair<std::string_view, std::string_view> next_line(std::string_view text) {
  const auto end = text.find_first_of("\r\n");
  if (end == std::string_view::npos) {
    return {text, {}};
  }
  // A "\r\n" pair is one break, but "\n\r" is two, and the second ends an empty line. Text that
  // ends in a break leaves an empty rest, so no extra empty line is read after it.
  const std::size_t after = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
  return {text.substr(0, end), text.substr(after)};
}

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The values index Parser::seen_, with none at 0, so seen_ needs five entries.
enum class Section { none, title, left, right, banner };

struct SectionName {
  std::string_view name;
  Section section;
};

// After trimming, a header must match one of these exactly, so "[Title]" or "[ title ]" is an
// unknown section.
constexpr std::array<SectionName, 4> section_names = {{
    {"[title]", Section::title},
    {"[left]", Section::left},
    {"[right]", Section::right},
    {"[banner]", Section::banner},
}};

// Blank lines only separate lines of a block; those at either end are dropped.
void drop_outer_gaps(std::vector<AdLine>& lines) {
  // Gaps inside a block stay: "", "A", "", "B", "" becomes "A", "", "B". A block of only blank
  // lines ends up empty.
  while (!lines.empty() && lines.back().text.empty()) {
    lines.pop_back();
  }
  std::size_t leading = 0;
  while (leading < lines.size() && lines[leading].text.empty()) {
    ++leading;
  }
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(leading));
}

// Used once per text. The result, the current section and the seen sections carry over from line
// to line, and run returns the result whole.
class Parser {
 public:
  explicit Parser(std::string name) : name_(std::move(name)) {}

  AdParse run(const std::string& text) {
    std::string_view rest = text;
    // Only one mark at the very start is removed, and it is not counted as a line.
    if (rest.starts_with(byte_order_mark)) {
      rest.remove_prefix(byte_order_mark.size());  // editors on Windows begin with one
    }
    int number = 0;
    // Lines are numbered from 1. The loop ends at the first failure and leaves the rest of the
    // text unread.
    while (!rest.empty() && result_.error.empty()) {
      const auto [line, after] = next_line(rest);
      rest = after;
      take(line, ++number);
    }
    if (result_.error.empty()) {
      finish();
    }
    return result_;
  }

 private:
  // Keeps only the first error. A number of 0 marks a whole-file problem and drops the line part,
  // giving "ad.txt: no [title] line" instead of "ad.txt:7: ...".
  void fail(int number, const std::string& what) {
    if (!result_.error.empty()) {
      return;
    }
    result_.error = name_;
    if (number > 0) {
      result_.error.append(":").append(std::to_string(number));
    }
    result_.error.append(": ").append(what);
  }

  void take(std::string_view raw, int number) {
    // The bytes are checked before trimming or matching, so a bad byte even in a comment line
    // fails.
    if (const std::string problem = utf8_problem(raw); !problem.empty()) {
      return fail(number, problem);
    }
    const std::string_view line = trimmed(raw);
    // Only a # as the first non-blank character makes a comment. A # after other text stays part
    // of the line.
    if (!line.empty() && line.front() == '#') {
      return;
    }
    if (!line.empty() && line.front() == '[') {
      return open(line, number);
    }
    // A blank line is a gap only inside a side block, where it is kept with empty text and its
    // number. Anywhere else, including before any section, it is ignored.
    if (line.empty()) {
      if (section_ == Section::left || section_ == Section::right) {
        block().push_back({"", number});
      }
      return;
    }
    switch (section_) {
      case Section::none:
        return fail(number, "text before the first section; start with [title]");
      case Section::title:
        return single(result_.ad.title, line, number, "[title]");
      case Section::banner:
        return single(result_.ad.banner, line, number, "[banner]");
      case Section::left:
      case Section::right:
        block().push_back({std::string(line), number});
        return;
    }
  }

  // A header that was already seen fails as a duplicate. Any bracketed line not in section_names
  // fails as unknown, even inside a block.
  void open(std::string_view line, int number) {
    for (const auto& [text, section] : section_names) {
      if (line != text) {
        continue;
      }
      if (seen_[static_cast<std::size_t>(section)]) {
        return fail(number, std::string(text) + " appears twice");
      }
      seen_[static_cast<std::size_t>(section)] = true;
      section_ = section;
      return;
    }
    fail(number, "unknown section " + std::string(line) +
                     "; the sections are [title], [left], [right] and [banner]");
  }

  void single(AdLine& target, std::string_view line, int number, const char* section) {
    if (!target.text.empty()) {
      return fail(number, std::string(section) + " takes one line, and line " +
                              std::to_string(target.source_line) + " is already it");
    }
    target = {std::string(line), number};
  }

  // take calls this only in a left or right section; any section other than left yields the right
  // block.
  std::vector<AdLine>& block() {
    return section_ == Section::left ? result_.ad.left : result_.ad.right;
  }

  // Gaps are trimmed before the emptiness checks, so a block of blank lines counts as having none.
  // The checks run in the order title, left, right, banner, and fail keeps only the first.
  void finish() {
    auto& ad = result_.ad;
    drop_outer_gaps(ad.left);
    drop_outer_gaps(ad.right);
    if (ad.title.text.empty()) {
      return fail(0, "no [title] line");
    }
    if (ad.left.empty()) {
      return fail(0, "no [left] lines");
    }
    if (ad.right.empty()) {
      return fail(0, "no [right] lines");
    }
    if (ad.banner.text.empty()) {
      return fail(0, "no [banner] line");
    }
    for (const auto* lines : {&ad.left, &ad.right}) {
      // Names the first line past the limit: with 10 lines and a limit of 8, index 8, the ninth
      // line, is cited.
      if (lines->size() > max_block_lines) {
        fail((*lines)[max_block_lines].source_line,
             std::string(lines == &ad.left ? "[left]" : "[right]") + " has " +
                 std::to_string(lines->size()) + " lines; it holds " +
                 std::to_string(max_block_lines));
      }
    }
  }

  std::string name_;
  AdParse result_;
  Section section_ = Section::none;
  // One flag per Section value, set by open.
  std::array<bool, 5> seen_{};
};

}  // namespace

AdParse parse_ad_description(const std::string& text, const std::string& name) {
  return Parser(name).run(text);
}

}  // namespace bbsad
