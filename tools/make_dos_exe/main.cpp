// bbsad-make-dos-exe PICTURE.png -o AD.EXE [--zip AD.ZIP] ...
//
// Makes a DOS ad from any picture the show accepts: the program's code from
// the installed template, and the picture compressed in front of it. No
// compiler is needed. With --zip, also the package a sysop uploads: the
// EXE, FILE_ID.DIZ and README.TXT.
#include <getopt.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "adkit/install/tool_version.h"
#include "adkit/package/ad_package.h"
#include "adkit/package/board_lookup.h"
#include "adkit/package/dos_upload.h"
#include "platform/files/atomic_file.h"
#include "platform/files/picture_file.h"

namespace {

namespace fs = std::filesystem;

// Returned by print_tool_text for -h or --help. When the command line is wrong it is written to
// stderr instead, just before exit status 2, so every usage mistake shows the whole summary.
constexpr const char* usage =
    "Usage: bbsad-make-dos-exe PICTURE.png -o AD.EXE [--zip AD.ZIP]\n"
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
    "                        bbsad-dos-template.exe installed with this program)\n"
    "  -h, --help            print this help and exit\n"
    "  --version             print the version and the licence, and exit\n"
    "\n"
    "Exit status: 0 when the program (and the ZIP) were written, 1 when they could\n"
    "not be (nothing is left half written), 2 for a wrong command line.\n";

// Puts the tool's name before the message on stderr and returns 1, the usage text's status for
// "could not be written", so main can simply return fail(...).
int fail(const std::string& message) {
  std::fprintf(stderr, "bbsad-make-dos-exe: %s\n", message.c_str());
  return 1;
}

// Filled by the option loop and the one operand. An empty string means "not given": an empty zip
// means no package, and an empty template_path is passed on as it is.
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
  // The picture's path goes in with the description path and the given text, since by default the
  // description is looked for beside the picture.
  const bbsad::dos::FoundBoard found =
      bbsad::dos::find_board_text({options.picture, options.description, options.board});
  // A failed lookup returns its error at once and leaves board untouched.
  if (!found.error.empty()) return found.error;
  board = found.board;
  // board is filled before this check, but package_texts uses it only when the returned message is
  // empty, that is when FILE_ID.DIZ lacks nothing it needs.
  return bbsad::dos::missing_board_text(found, "FILE_ID.DIZ", true);
}

// FILE_ID.DIZ and README.TXT, made before anything is written so that a
// missing part of the text stops the tool with nothing half done.
std::string package_texts(const Options& options, std::string& exe_name,
                          bbsad::dos::UploadTexts& texts) {
  // exe_name receives the 8.3 name used inside the ZIP. The message quotes only the file-name part
  // of -o: for out/advertisement.exe it quotes 'advertisement.exe', whose 13 letters before the
  // dot exceed 8.
  if (!bbsad::dos::dos_file_name(options.exe, exe_name)) {
    return std::string("'")
        .append(fs::path(options.exe).filename().string())
        .append("' is not a DOS file name for the ZIP (at most 8 letters, a dot, 3 more)");
  }
  bbsad::dos::BoardText board;
  if (std::string error = board_text(options, board); !error.empty()) return error;
  // texts.error is returned as this function's result, so a failure while making the texts stops
  // main in the same way as the checks above.
  texts = bbsad::dos::make_upload_texts(board, exe_name);
  return texts.error;
}

}  // namespace

// Every input is read and checked (picture, template, package texts, program) before the first
// file is written. So a failure in any of those steps exits with 1 and nothing on disk.
int main(int argc, char** argv) {
  Options options;
  // Each long-only option gets its own code, starting at bbsad::dos::first_tool_option, for the
  // switch below.
  enum { zip = bbsad::dos::first_tool_option, template_file, help, version };
  // The all-null entry ends the table, as getopt_long requires.
  const option long_options[] = {
      {"zip", required_argument, nullptr, zip},
      {"description", required_argument, nullptr, bbsad::dos::description_option},
      {"board", required_argument, nullptr, bbsad::dos::board_option},
      {"phone", required_argument, nullptr, bbsad::dos::phone_option},
      {"pitch", required_argument, nullptr, bbsad::dos::pitch_option},
      {"template", required_argument, nullptr, template_file},
      {"help", no_argument, nullptr, help},
      {"version", no_argument, nullptr, version},
      {nullptr, 0, nullptr, 0},
  };
  // In "o:h", -o takes a value. opterr keeps its default here, so getopt_long prints its own
  // message for an unknown option or a missing value before the default case below.
  for (int choice; (choice = getopt_long(argc, argv, "o:h", long_options, nullptr)) != -1;) {
    // When take_board_option returns true, it has taken --description, --board, --phone or --pitch
    // into options, and the switch is skipped.
    if (bbsad::dos::take_board_option(choice, optarg, options.board, options.description)) continue;
    switch (choice) {
      case 'o':
        options.exe = optarg;
        break;
      case zip:
        options.zip = optarg;
        break;
      case template_file:
        options.template_path = optarg;
        break;
      case 'h':
      case help:
        return bbsad::print_tool_text("bbsad-make-dos-exe", usage);
      case version:
        return bbsad::print_tool_version("bbsad-make-dos-exe", bbsad::ToolLicence::mit);
      // getopt_long returns '?' for an unknown option or a missing value; the usage follows its
      // message.
      default:
        std::fputs(usage, stderr);
        return 2;
    }
  }
  // getopt_long moves operands after the options, so optind marks the first operand. Exactly one,
  // the picture, is allowed. For "a.png b.png -o x.exe", argc - optind is 2 and the call is
  // refused.
  if (optind + 1 != argc || options.exe.empty()) {
    std::fputs(usage, stderr);
    return 2;
  }
  options.picture = argv[optind];

  auto picture = std::make_unique<bbsad::Picture>();
  bbsad::ColourTable colours{};
  const bbsad::PictureCheck check = bbsad::read_picture_file(options.picture, *picture, colours);
  // Warnings are printed even when the check fails, so they appear before the error.
  for (const std::string& warning : check.warnings) std::fprintf(stderr, "%s\n", warning.c_str());
  if (!check.ok()) return fail(check.error);

  const bbsad::dos::DosTemplate code = bbsad::dos::read_dos_template(options.template_path);
  if (!code.error.empty()) return fail(code.error);
  std::string exe_name;
  bbsad::dos::UploadTexts texts;
  // The ZIP's texts are made only with --zip, and before anything is written, so missing board
  // text costs no half-made files.
  if (!options.zip.empty()) {
    if (const std::string error = package_texts(options, exe_name, texts); !error.empty()) {
      return fail(error);
    }
  }
  const bbsad::dos::DosProgram program = bbsad::dos::make_dos_program(code, *picture, colours);
  if (!program.error.empty()) return fail(program.error);

  // The callback reports whether every byte went out. write_file_atomically turns a short write or
  // other failure into the error string below.
  const std::string error = bbsad::write_file_atomically(options.exe, [&](std::FILE* out) {
    return std::fwrite(program.exe.data(), 1, program.exe.size(), out) == program.exe.size();
  });
  if (!error.empty()) return fail(error);
  // The ZIP is written after the program, so a ZIP failure returns 1 with AD.EXE already in place.
  if (!options.zip.empty()) {
    const std::string zip_error =
        bbsad::dos::write_upload_zip(options.zip, exe_name, program.exe, texts);
    if (!zip_error.empty()) return fail(zip_error);
  }
  // picture_bytes counts part of the total that program.exe.size() gives.
  std::printf("%s: %zu bytes, %zu of them the compressed picture\n", options.exe.c_str(),
              program.exe.size(), program.picture_bytes);
  return 0;
}
