/*
 * Builds the pieces of a DOS upload in the order a tool uses them: dos_file_name checks the
 * program's 8.3 name, read_dos_template loads the template EXE, make_dos_program joins the
 * compressed picture with it, make_upload_texts prepares FILE_ID.DIZ and README.TXT, and
 * write_upload_zip packs all three. Each step reports failure through an error string in its
 * result, so a caller stops at the first one that is not empty.
 */
#include "adkit/package/dos_upload.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "adkit/dos_exe/dos_ad.h"
#include "adkit/dos_exe/payload_builder.h"
#include "adkit/install/installed_data.h"
#include "platform/files/whole_file.h"

namespace bbsad::dos {
namespace {

namespace fs = std::filesystem;

constexpr const char* template_name = "bbsad-dos-template.exe";

}  // namespace

// `name` is set to the capitalised file name even when false is returned. Only the first dot
// splits, so "A.B.C" has the extension "B.C", whose dot fails the check; "ad.exe" gives "AD.EXE"
// and true, while a nine-character stem gives false.
bool dos_file_name(const std::string& path, std::string& name) {
  name = fs::path(path).filename().string();
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const auto dot = name.find('.');
  const std::string stem = name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  const auto plain = [](const std::string& part) {
    return std::all_of(part.begin(), part.end(), [](unsigned char c) {
      return std::isalnum(c) != 0 || c == '_' || c == '-';
    });
  };
  return !stem.empty() && stem.size() <= 8 && extension.size() <= 3 && plain(stem) &&
         plain(extension);
}

DosTemplate read_dos_template(const std::string& named) {
  DosTemplate code;
  code.path = named;
  // An empty name falls back to the template installed with bbsad, and that error tells the user
  // about --template.
  if (code.path.empty()) {
    const DataFile installed = find_installed_data(template_name);
    if (!installed.error.empty()) {
      code.error = installed.error + "; --template names it";
      return code;
    }
    code.path = installed.path.string();
  }
  std::string bytes;
  if (!read_whole_file(code.path, bytes).empty()) {
    code.error = "cannot read the template " + code.path;
    return code;
  }
  code.bytes.assign(bytes.begin(), bytes.end());
  return code;
}

DosProgram make_dos_program(const DosTemplate& code, const Picture& picture,
                            const ColourTable& colours) {
  DosProgram program;
  const Payload payload = make_picture_payload(picture, colours);
  if (!payload.error.empty()) {
    program.error = payload.error;
    return program;
  }
  DosAd ad = make_dos_ad(code.bytes, payload.bytes);
  if (!ad.error.empty()) {
    // A template the payload cannot join is reported with the template's path, since the fault
    // lies in that file.
    program.error = code.path + ": " + ad.error;
    return program;
  }
  program.exe = std::move(ad.exe);
  // Records the size of the picture payload put into the EXE.
  program.picture_bytes = payload.bytes.size();
  return program;
}

UploadTexts make_upload_texts(const BoardText& board, const std::string& exe_name) {
  UploadTexts texts;
  // FILE_ID.DIZ is made first and its failure stops there, so README.TXT is not made.
  texts.diz = make_file_id_diz(board);
  if (!texts.diz.error.empty()) {
    texts.error = "FILE_ID.DIZ: " + texts.diz.error;
    return texts;
  }
  texts.readme = make_readme(board, exe_name);
  if (!texts.readme.error.empty()) texts.error = "README.TXT: " + texts.readme.error;
  return texts;
}

std::string write_upload_zip(const std::string& path, const std::string& exe_name,
                             const std::vector<std::uint8_t>& exe, const UploadTexts& texts) {
  // Entries go in this order; the texts are copied into byte vectors that live until write_zip
  // returns.
  return write_zip(path, {{exe_name, exe},
                          {"FILE_ID.DIZ", {texts.diz.text.begin(), texts.diz.text.end()}},
                          {"README.TXT", {texts.readme.text.begin(), texts.readme.text.end()}}});
}

}  // namespace bbsad::dos
