// libFuzzer target: any text given as an ad's description must come back
// as a description within its limits or an error naming the file and line,
// and the board's text for FILE_ID.DIZ and README.TXT made from it must
// keep to the DIZ's form; never a crash, a hang or a bad access.
#include <cstddef>
#include <cstdint>
#include <string>

#include "adkit/description/ad_description.h"
#include "adkit/package/ad_package.h"

namespace {

// Every line CRLF-ended and at most width bytes.
bool dos_lines_fit(const std::string& text, std::size_t max_lines, std::size_t width) {
  std::size_t lines = 0;
  for (std::size_t start = 0; start < text.size(); ++lines) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos || end - start > width) return false;
    start = end + 2;
  }
  return lines <= max_lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const bbsad::AdParse parsed = bbsad::parse_ad_description(text, "fuzz.txt");
  if (parsed.error.empty()) {
    if (parsed.ad.left.size() > bbsad::max_block_lines ||
        parsed.ad.right.size() > bbsad::max_block_lines) {
      __builtin_trap();
    }
  } else if (parsed.error.rfind("fuzz.txt", 0) != 0) {
    __builtin_trap();  // an error that does not name the file
  }

  std::string error;
  const bbsad::dos::BoardText board =
      bbsad::dos::board_text_from_description(text, "fuzz.txt", error);
  if (!error.empty() || board.board.empty() || board.phone.empty() || board.pitch.empty()) {
    return 0;
  }
  if (!bbsad::dos::looks_like_phone(board.phone)) __builtin_trap();
  const bbsad::dos::TextFile diz = bbsad::dos::make_file_id_diz(board);
  if (diz.error.empty() && !dos_lines_fit(diz.text, bbsad::dos::diz_lines, bbsad::dos::diz_width)) {
    __builtin_trap();
  }
  const bbsad::dos::TextFile readme = bbsad::dos::make_readme(board, "AD.EXE");
  if (readme.error.empty() && readme.text.empty()) __builtin_trap();
  return 0;
}
