// bbsad-make-site PICTURE.png -o DIR ...
//
// An ad's web site from any picture the show accepts: the prebuilt site
// installed with bbsad, the picture beside its page, the page titled and
// captioned with the board's words, and an icon drawn from the picture. No
// compiler and no emscripten are needed.
#include <getopt.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "adkit/install/installed_data.h"
#include "adkit/install/tool_version.h"
#include "adkit/package/board_lookup.h"
#include "adkit/site/web_site.h"
#include "platform/files/output_folder.h"
#include "platform/files/picture_file.h"

namespace {

// Help text: `print_tool_text` prints it for -h and --help, and `parse` writes it to stderr before
// exiting 2 on a wrong command line.
constexpr const char* usage =
    "Usage: bbsad-make-site PICTURE.png -o DIR [--description AD.TXT]\n"
    "           [--board NAME] [--phone NUMBER] [--pitch TEXT] [--prebuilt SITE]\n"
    "\n"
    "Writes a web site that shows PICTURE.png (checked as bbsad-check-picture\n"
    "checks it) with the fire, from the site installed with bbsad: put DIR on\n"
    "any web server. Its page is titled with the board's name and captioned\n"
    "with its pitch and number, and its icon is drawn from the picture.\n"
    "  -o DIR                the folder to write: new, or empty\n"
    "  --description AD.TXT  the ad's description (the text bbsad-make-picture draws\n"
    "                        from); by default PICTURE.txt or ad.txt beside the\n"
    "                        picture\n"
    "  --board, --phone, --pitch\n"
    "                        the board's name, number and one-line pitch, instead of\n"
    "                        or over what the description says; the name is needed\n"
    "  --prebuilt SITE       the prebuilt site (by default the one installed with\n"
    "                        this program, share/bbsad/site)\n"
    "  -h, --help            print this help and exit\n"
    "  --version             print the version and the licence, and exit\n"
    "\n"
    "Exit status: 0 when the site was written, 1 when it could not be (nothing is\n"
    "left half written), 2 for a wrong command line.\n";

// Prints the message after the tool's name on stderr and returns 1, so `main` can end with `return
// fail(...)` and exit with the status the help text gives for a site that could not be written.
int fail(const std::string& message) {
  std::fprintf(stderr, "bbsad-make-site: %s\n", message.c_str());
  return 1;
}

// Filled by `parse`; `board` and `description` are set through `take_board_option`, and `prebuilt`
// stays empty unless --prebuilt is given.
struct Options {
  std::string picture;
  std::string folder;
  std::string description;
  std::string prebuilt;
  bbsad::dos::BoardText board;
};

// What parse() returns to go on; anything else is the status to exit with,
// after the help, the version or the usage.
constexpr int go_on = -1;

// Returns `go_on` only when exactly one picture and a non-empty -o folder were given; otherwise it
// returns the status `main` exits with.
int parse(int argc, char** argv, Options& options) {
  // This tool's own long-option codes, counted up from `first_tool_option`, so the switch can tell
  // them from the shared board options.
  enum { prebuilt = bbsad::dos::first_tool_option, help, version };
  const option long_options[] = {
      {"description", required_argument, nullptr, bbsad::dos::description_option},
      {"board", required_argument, nullptr, bbsad::dos::board_option},
      {"phone", required_argument, nullptr, bbsad::dos::phone_option},
      {"pitch", required_argument, nullptr, bbsad::dos::pitch_option},
      {"prebuilt", required_argument, nullptr, prebuilt},
      {"help", no_argument, nullptr, help},
      {"version", no_argument, nullptr, version},
      {nullptr, 0, nullptr, 0},
  };
  // `getopt_long` returns -1 once the options run out, and `optind` then indexes the first
  // argument left over.
  for (int choice; (choice = getopt_long(argc, argv, "o:h", long_options, nullptr)) != -1;) {
    // The shared --description, --board, --phone and --pitch options are taken here; any other
    // choice falls through to the switch.
    if (bbsad::dos::take_board_option(choice, optarg, options.board, options.description)) continue;
    switch (choice) {
      case 'o':
        options.folder = optarg;
        break;
      case prebuilt:
        options.prebuilt = optarg;
        break;
      case 'h':
      case help:
        return bbsad::print_tool_text("bbsad-make-site", usage);
      case version:
        return bbsad::print_tool_version("bbsad-make-site", bbsad::ToolLicence::mit);
      // Also reached for an unknown option or a missing argument, which `getopt_long` reports as
      // '?'.
      default:
        std::fputs(usage, stderr);
        return 2;
    }
  }
  // For example, `bbsad-make-site ad.png -o out` leaves one argument, so `optind + 1 == argc`; no
  // picture, two pictures or no -o gives usage and 2.
  if (optind + 1 != argc || options.folder.empty()) {
    std::fputs(usage, stderr);
    return 2;
  }
  options.picture = argv[optind];
  return go_on;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const int status = parse(argc, argv, options); status != go_on) return status;

  // The picture is read and checked first; its colours and the raw file bytes are kept, and the
  // bytes are later handed to `write_site`.
  auto picture = std::make_unique<bbsad::Picture>();
  bbsad::ColourTable colours{};
  std::vector<std::uint8_t> picture_file;
  const bbsad::PictureCheck check =
      bbsad::read_picture_file(options.picture, *picture, colours, &picture_file);
  // Warnings are printed before the error is checked, so they appear even when the picture is
  // refused.
  for (const std::string& warning : check.warnings) std::fprintf(stderr, "%s\n", warning.c_str());
  if (!check.ok()) return fail(check.error);

  // The board's words come from the description beside the picture or named by --description, with
  // any --board, --phone or --pitch given on the command line.
  const bbsad::dos::FoundBoard found =
      bbsad::dos::find_board_text({options.picture, options.description, options.board});
  if (!found.error.empty()) return fail(found.error);
  // A non-empty result names what the page still lacks, such as the board's name that the help
  // says is needed.
  if (const std::string missing = bbsad::dos::missing_board_text(found, "the page", false);
      !missing.empty()) {
    return fail(missing);
  }

  // With no --prebuilt, the prebuilt site is the folder that holds the installed page template.
  std::string prebuilt = options.prebuilt;
  if (prebuilt.empty()) {
    const bbsad::DataFile page =
        bbsad::find_installed_data(std::string("site/") + bbsad::site::page_template);
    if (!page.error.empty()) {
      return fail(page.error + "; is bbsad installed with its web site? --prebuilt names one");
    }
    prebuilt = page.path.parent_path().string();
  }

  // The site is written into `folder.temporary()` and reaches DIR only at `commit`; every early
  // `return fail(...)` skips `commit`.
  bbsad::OutputFolder folder;
  if (const std::string error = folder.open(options.folder); !error.empty()) return fail(error);
  if (const std::string error = bbsad::site::write_site(prebuilt, picture_file, *picture, colours,
                                                        found.board, folder.temporary());
      !error.empty()) {
    return fail(error);
  }
  if (const std::string error = folder.commit(); !error.empty()) return fail(error);
  // Reported on stdout only after `commit` succeeds.
  std::printf("%s: the web site of %s\n", options.folder.c_str(), found.board.board.c_str());
  return 0;
}
