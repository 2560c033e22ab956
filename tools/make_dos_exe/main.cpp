// bbsad-make-dos-exe PICTURE.png -o AD.EXE [--zip AD.ZIP] ...
//
// Makes a DOS ad from any picture the show accepts: the program's code from
// the installed template, and the picture compressed in front of it. No
// compiler is needed. With --zip, also the package a sysop uploads: the
// EXE, FILE_ID.DIZ and README.TXT.
#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "adkit/data/installed_data.h"
#include "adkit/dos_exe/dos_ad.h"
#include "adkit/dos_exe/payload_builder.h"
#include "adkit/package/ad_package.h"
#include "platform/files/atomic_file.h"
#include "platform/files/picture_file.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* usage =
    "usage: bbsad-make-dos-exe PICTURE.png -o AD.EXE [--zip AD.ZIP]\n"
    "           [--description AD.TXT] [--board NAME] [--phone NUMBER] [--pitch TEXT]\n"
    "           [--template TEMPLATE.EXE]\n"
    "\n"
    "Writes a DOS program that shows PICTURE.png (checked as bbsad-check-picture\n"
    "checks it) with the fire, from the template installed with bbsad.\n"
    "  -o AD.EXE             the program to write\n"
    "  --zip AD.ZIP          also a ZIP to upload: AD.EXE, FILE_ID.DIZ, README.TXT\n"
    "  --description AD.TXT  the ad's description (the text bbsad-make-picture draws\n"
    "                        from) for FILE_ID.DIZ; by default PICTURE.txt or ad.txt\n"
    "                        beside the picture\n"
    "  --board, --phone, --pitch\n"
    "                        the board's name, number and one-line pitch, instead of\n"
    "                        or over what the description says\n"
    "  --template FILE       the program's template (by default the\n"
    "                        bbsad-dos-template.exe installed with this program)\n";

int fail(const std::string& message) {
  std::fprintf(stderr, "bbsad-make-dos-exe: %s\n", message.c_str());
  return 1;
}

bool read_file(const fs::path& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) return false;
  bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  return !stream.bad();
}

// An 8.3 name in capitals, as DOS shows it.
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

struct Options {
  std::string picture;
  std::string exe;
  std::string zip;
  std::string description;
  std::string template_path;
  bbsad::dos::BoardText board;  // from the options; empty parts come from the description
};

// The board's text for FILE_ID.DIZ: the options over the description.
std::string board_text(const Options& options, bbsad::dos::BoardText& board) {
  std::vector<fs::path> candidates;
  if (!options.description.empty()) {
    candidates.emplace_back(options.description);
  } else {
    const fs::path picture(options.picture);
    candidates = {fs::path(picture).replace_extension(".txt"), picture.parent_path() / "ad.txt"};
  }
  std::string looked;
  for (const fs::path& candidate : candidates) {
    std::vector<std::uint8_t> bytes;
    if (!read_file(candidate, bytes)) {
      if (!options.description.empty()) return "cannot read " + candidate.string();
      looked += (looked.empty() ? "" : " and ") + candidate.string();
      continue;
    }
    std::string error;
    board = bbsad::dos::board_text_from_description(std::string(bytes.begin(), bytes.end()),
                                                    candidate.string(), error);
    if (!error.empty()) return error;
    looked.clear();
    break;
  }
  if (!options.board.board.empty()) board.board = options.board.board;
  if (!options.board.phone.empty()) board.phone = options.board.phone;
  if (!options.board.pitch.empty()) board.pitch = options.board.pitch;
  std::string missing;
  for (const auto& [text, option] :
       {std::pair{&board.board, "--board"}, std::pair{&board.phone, "--phone"},
        std::pair{&board.pitch, "--pitch"}}) {
    if (text->empty()) missing += std::string(missing.empty() ? "" : ", ") + option;
  }
  if (missing.empty()) return {};
  return "FILE_ID.DIZ needs the board's name, phone number and pitch; " +
         (looked.empty() ? std::string("the description lacks some")
                         : "no ad description was found (" + looked + ")") +
         ": give " + missing;
}

// FILE_ID.DIZ and README.TXT, made before anything is written so that a
// missing part of the text stops the tool with nothing half done.
std::string package_texts(const Options& options, std::string& exe_name, bbsad::dos::TextFile& diz,
                          bbsad::dos::TextFile& readme) {
  if (!dos_file_name(options.exe, exe_name)) {
    return "'" + fs::path(options.exe).filename().string() +
           "' is not a DOS file name for the ZIP (at most 8 letters, a dot, 3 more)";
  }
  bbsad::dos::BoardText board;
  if (std::string error = board_text(options, board); !error.empty()) return error;
  diz = bbsad::dos::make_file_id_diz(board);
  if (!diz.error.empty()) return "FILE_ID.DIZ: " + diz.error;
  readme = bbsad::dos::make_readme(board, exe_name);
  if (!readme.error.empty()) return "README.TXT: " + readme.error;
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  enum { zip = 256, description, board, phone, pitch, template_file, help };
  const option long_options[] = {
      {"zip", required_argument, nullptr, zip},
      {"description", required_argument, nullptr, description},
      {"board", required_argument, nullptr, board},
      {"phone", required_argument, nullptr, phone},
      {"pitch", required_argument, nullptr, pitch},
      {"template", required_argument, nullptr, template_file},
      {"help", no_argument, nullptr, help},
      {nullptr, 0, nullptr, 0},
  };
  for (int choice; (choice = getopt_long(argc, argv, "o:h", long_options, nullptr)) != -1;) {
    switch (choice) {
      case 'o':
        options.exe = optarg;
        break;
      case zip:
        options.zip = optarg;
        break;
      case description:
        options.description = optarg;
        break;
      case board:
        options.board.board = optarg;
        break;
      case phone:
        options.board.phone = optarg;
        break;
      case pitch:
        options.board.pitch = optarg;
        break;
      case template_file:
        options.template_path = optarg;
        break;
      case 'h':
      case help:
        std::fputs(usage, stdout);
        return 0;
      default:
        std::fputs(usage, stderr);
        return 2;
    }
  }
  if (optind + 1 != argc || options.exe.empty()) {
    std::fputs(usage, stderr);
    return 2;
  }
  options.picture = argv[optind];

  auto picture = std::make_unique<bbsad::Picture>();
  bbsad::ColourTable colours{};
  const bbsad::PictureCheck check = bbsad::read_picture_file(options.picture, *picture, colours);
  for (const std::string& warning : check.warnings) std::fprintf(stderr, "%s\n", warning.c_str());
  if (!check.ok()) return fail(check.error);

  fs::path template_path = options.template_path;
  if (template_path.empty()) {
    const bbsad::DataFile installed = bbsad::find_installed_data("bbsad-dos-template.exe");
    if (!installed.error.empty()) return fail(installed.error + "; --template names it");
    template_path = installed.path;
  }
  std::vector<std::uint8_t> code;
  if (!read_file(template_path, code)) {
    return fail("cannot read the template " + template_path.string());
  }
  std::string exe_name;
  bbsad::dos::TextFile diz;
  bbsad::dos::TextFile readme;
  if (!options.zip.empty()) {
    if (const std::string error = package_texts(options, exe_name, diz, readme); !error.empty()) {
      return fail(error);
    }
  }
  const bbsad::dos::Payload payload = bbsad::dos::make_picture_payload(*picture, colours);
  if (!payload.error.empty()) return fail(payload.error);
  const bbsad::dos::DosAd ad = bbsad::dos::make_dos_ad(code, payload.bytes);
  if (!ad.error.empty()) return fail(template_path.string() + ": " + ad.error);

  const std::string error = bbsad::write_file_atomically(options.exe, [&](std::FILE* out) {
    return std::fwrite(ad.exe.data(), 1, ad.exe.size(), out) == ad.exe.size();
  });
  if (!error.empty()) return fail(error);
  if (!options.zip.empty()) {
    const std::string zip_error = bbsad::dos::write_zip(
        options.zip, {{exe_name, ad.exe},
                      {"FILE_ID.DIZ", {diz.text.begin(), diz.text.end()}},
                      {"README.TXT", {readme.text.begin(), readme.text.end()}}});
    if (!zip_error.empty()) return fail(zip_error);
  }
  std::printf("%s: %zu bytes, %zu of them the compressed picture\n", options.exe.c_str(),
              ad.exe.size(), payload.bytes.size());
  return 0;
}
