/*
 * Builds a board's web site in a folder: it checks the prebuilt site has every file the page
 * needs, fills the page template with the board's escaped text, copies everything else from the
 * prebuilt site, then writes the page, the picture file and the icon. All checks and the page's
 * filling come before the first copy, so bad text or a broken template stops the build with
 * nothing written.
 */
#include "adkit/site/web_site.h"

#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "adkit/picture/icon_file.h"
#include "platform/files/atomic_file.h"
#include "platform/files/whole_file.h"

namespace bbsad::site {
namespace {

namespace fs = std::filesystem;

// What the page cannot run without; a prebuilt site that lacks one is a
// broken install, named as such before anything is written.
constexpr const char* needed_files[] = {page_template, "page.js",    "scan_codes.js",
                                        "bbsad.js",    "bbsad.wasm", "lib/fast-png/index.js"};

// HTML escaping of the five characters that could end text or an attribute; '&' is replaced like
// the rest, so existing entities are escaped too.
std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string text_error(const std::string& text, const char* what) {
  // Invalid UTF-8 is rejected first, so the control check below sees only valid text.
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) == 0) {
    return std::string("the board's ") + what + " is not UTF-8 text";
  }
  // The cast keeps bytes of multi-byte UTF-8 characters, which are 0x80 or above, from counting as
  // control characters.
  if (std::any_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
    return std::string("the board's ") + what + " has a control character (a line break, a tab)";
  }
  return {};
}

bool replace_all(std::string& text, const std::string& token, const std::string& value) {
  bool found = false;
  for (std::size_t at = text.find(token); at != std::string::npos;
       at = text.find(token, at + value.size())) {
    text.replace(at, token.size(), value);
    found = true;
  }
  return found;
}

}  // namespace

Page fill_page(const std::string& page_template_text, const dos::BoardText& board) {
  Page page;
  for (const auto& [text, what] :
       {std::pair{&board.board, "name"}, std::pair{&board.phone, "phone number"},
        std::pair{&board.pitch, "pitch"}}) {
    // Each field is checked for encoding and control characters, in this order, before any is
    // used.
    if (page.error = text_error(*text, what); !page.error.empty()) return page;
  }
  if (board.board.empty()) {
    page.error = "the page needs the board's name";
    return page;
  }
  std::string description =
      board.board +
      ": a bulletin board advertisement, a picture with a fire burning along its "
      "bottom edge.";
  std::string ad_line;
  // Pitch comes before phone, and empty ones are left out: pitch "Warez" and phone "555-1234" give
  // the ad line " · Warez · 555-1234".
  for (const std::string* part : {&board.pitch, &board.phone}) {
    if (part->empty()) continue;
    description += " " + *part;
    ad_line += " \u00b7 " + *part;
  }
  page.html = page_template_text;
  for (const auto& [token, value] :
       {std::pair{"@BOARD@", board.board}, std::pair{"@DESCRIPTION@", description},
        std::pair{"@AD_LINE@", ad_line}}) {
    // Every token must appear at least once; a template without one gives an error and no page.
    if (!replace_all(page.html, token, escaped(value))) {
      page.error = std::string("the page's template has no ") + token;
      page.html.clear();
      return page;
    }
  }
  return page;
}

std::string write_site(const std::string& prebuilt, const std::vector<std::uint8_t>& picture_file,
                       const Picture& picture, const ColourTable& colours,
                       const dos::BoardText& board, const std::string& folder) {
  const fs::path from(prebuilt);
  const fs::path to(folder);
  std::error_code error;
  // A missing needed file is taken as a broken install and stops the build before anything is read
  // or written.
  for (const char* needed : needed_files) {
    if (!fs::is_regular_file(from / needed, error)) {
      return "the prebuilt site " + prebuilt + " has no " + needed +
             " (is bbsad installed with its web site?)";
    }
  }
  std::string template_text;
  if (std::string failed = read_whole_file((from / page_template).string(), template_text);
      !failed.empty()) {
    return failed;
  }
  const Page page = fill_page(template_text, board);
  if (!page.error.empty()) return page.error;

  // The recursive iterator visits each folder before its contents, so create_directory runs before
  // any file is copied into it. A failure to start or advance the iterator ends the loop and is
  // reported after it.
  for (auto entry = fs::recursive_directory_iterator(from, error);
       !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
    const fs::path relative = entry->path().lexically_relative(from);
    // The template is not copied; the filled page is written in its place below.
    if (relative == page_template) continue;
    if (entry->is_directory()) {
      fs::create_directory(to / relative, error);
    } else {
      // copy_file with default options reports an error when the target already exists, which
      // stops the build there.
      fs::copy_file(entry->path(), to / relative, error);
    }
    if (error) return "cannot copy " + entry->path().string() + ": " + error.message();
  }
  if (error) return "cannot read the prebuilt site " + prebuilt + ": " + error.message();

  const auto write_text = [&](const char* name, const std::string& text) {
    return write_file_atomically((to / name).string(), [&](std::FILE* out) {
      return std::fwrite(text.data(), 1, text.size(), out) == text.size();
    });
  };
  // The page, picture and icon are written last and in this order, and the first failure is
  // returned.
  if (std::string failed = write_text(page_name, page.html); !failed.empty()) return failed;
  const std::string picture_bytes(picture_file.begin(), picture_file.end());
  if (std::string failed = write_text(picture_name, picture_bytes); !failed.empty()) return failed;
  return write_icon_png((to / icon_name).string(), picture, colours, icon_size);
}

}  // namespace bbsad::site
