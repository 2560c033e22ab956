// bbsad-make-pack DESCRIPTION.txt -o DIR
// bbsad-make-pack --from ARTWORK --board NAME --phone NUMBER --pitch TEXT -o DIR
//
// Everything a board hands out for its ad, in one folder: the picture, the
// DOS program and its upload ZIP, the web site, the login screen in ANSI, a
// GIF and a video to post, and a README.TXT that says which goes where.
#include <getopt.h>

#include <cstdio>
#include <string>

#include "adkit/install/tool_version.h"
#include "adkit/pack/ad_pack.h"
#include "adkit/package/board_lookup.h"

namespace {

// Printed for -h or --help. Every command-line error prints it on stderr after its own message.
constexpr const char* usage =
    "Usage: bbsad-make-pack DESCRIPTION.txt -o DIR [--board NAME] [--phone NUMBER]\n"
    "           [--pitch TEXT] [--dos-name NAME]\n"
    "  or:  bbsad-make-pack --from ARTWORK [--fill] [--dither] --board NAME\n"
    "           --phone NUMBER --pitch TEXT -o DIR [--dos-name NAME]\n"
    "\n"
    "Writes one folder with everything a board hands out for its ad: the picture\n"
    "(drawn from the ad's description as bbsad-make-picture draws it, or converted\n"
    "from artwork as --from does there), the DOS program and its upload ZIP with\n"
    "FILE_ID.DIZ (as bbsad-make-dos-exe makes them), the web site (as\n"
    "bbsad-make-site makes it), the login screen as an ANSI file, a GIF and a short\n"
    "video to post (by bbsad --headless), and README.TXT, which says which file\n"
    "goes where. The folder is written whole or not at all.\n"
    "  -o DIR                the folder to write: new, or empty\n"
    "  --from ARTWORK        convert this artwork (PNG, JPEG, GIF, BMP) into the picture\n"
    "  --fill, --dither      as for bbsad-make-picture --from\n"
    "  --board, --phone, --pitch\n"
    "                        the board's name, number and one-line pitch, over what\n"
    "                        the description says (with --from, all three are needed)\n"
    "  --description AD.TXT  with --from, take the board's words from this description\n"
    "  --dos-name NAME       the DOS files' name (NAME.EXE, NAME.ZIP, NAME.ANS); by\n"
    "                        default from the board's name\n"
    "  --prebuilt SITE, --template TEMPLATE.EXE, --bbsad PROGRAM\n"
    "                        the prebuilt site, the DOS program's template and the\n"
    "                        bbsad program to use, instead of those installed with\n"
    "                        this one\n"
    "  -h, --help            print this help and exit\n"
    "  --version             print the version and the licence, and exit\n"
    "\n"
    "Exit status: 0 when the pack was written, 1 when it could not be (nothing is\n"
    "left half written), 2 for a wrong command line.\n";

// Prints the specific message, then the whole usage, and returns 2, the usage text's status for a
// wrong command line.
int usage_error(const std::string& message) {
  std::fprintf(stderr, "bbsad-make-pack: %s\n%s", message.c_str(), usage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bbsad::pack::PackRequest request;
  // Long-only options get codes starting at bbsad::dos::first_tool_option, each its own case in
  // the switch.
  enum {
    from = bbsad::dos::first_tool_option,
    fill,
    dither,
    dos_name,
    prebuilt,
    dos_template,
    bbsad_program,
    help,
    version
  };
  const option long_options[] = {
      {"from", required_argument, nullptr, from},
      {"fill", no_argument, nullptr, fill},
      {"dither", no_argument, nullptr, dither},
      {"board", required_argument, nullptr, bbsad::dos::board_option},
      {"phone", required_argument, nullptr, bbsad::dos::phone_option},
      {"pitch", required_argument, nullptr, bbsad::dos::pitch_option},
      {"description", required_argument, nullptr, bbsad::dos::description_option},
      {"dos-name", required_argument, nullptr, dos_name},
      {"prebuilt", required_argument, nullptr, prebuilt},
      {"template", required_argument, nullptr, dos_template},
      {"bbsad", required_argument, nullptr, bbsad_program},
      {"help", no_argument, nullptr, help},
      {"version", no_argument, nullptr, version},
      {nullptr, 0, nullptr, 0},
  };
  // Records --fill or --dither so they can be refused later when there is no --from.
  bool fit_given = false;
  // With opterr at 0 and a leading ':' in the optstring, getopt_long prints nothing: it returns
  // ':' for a missing value and '?' for an unknown option. The messages then come from usage_error
  // alone.
  opterr = 0;
  for (int choice; (choice = getopt_long(argc, argv, ":o:h", long_options, nullptr)) != -1;) {
    // --board, --phone and --pitch go into request.given, and --description goes into
    // request.description, which the checks below then test.
    if (bbsad::dos::take_board_option(choice, optarg, request.given, request.description)) continue;
    switch (choice) {
      case 'o':
        request.folder = optarg;
        break;
      case from:
        request.artwork = optarg;
        break;
      case fill:
        request.fit = bbsad::Fit::fill;
        fit_given = true;
        break;
      case dither:
        request.dither = true;
        fit_given = true;
        break;
      case dos_name:
        request.dos_name = optarg;
        break;
      case prebuilt:
        request.prebuilt = optarg;
        break;
      case dos_template:
        request.dos_template = optarg;
        break;
      case bbsad_program:
        request.bbsad = optarg;
        break;
      case 'h':
      case help:
        return bbsad::print_tool_text("bbsad-make-pack", usage);
      case version:
        return bbsad::print_tool_version("bbsad-make-pack", bbsad::ToolLicence::gpl3);
      // After a missing value, optind has moved past the option, so argv[optind - 1] names it, for
      // example "-o" at the end of the line.
      case ':':
        return usage_error(std::string(argv[optind - 1]) + " needs a value");
      default:
        return usage_error(std::string("unknown option ") + argv[optind - 1]);
    }
  }
  // Operands are counted after getopt_long has moved them behind the options.
  const int operands = argc - optind;
  if (request.folder.empty()) return usage_error("-o DIR names the pack's folder");
  // Without --from the one operand is the description. So an explicit --description would be
  // overwritten, and it, like --fill and --dither, is refused instead.
  if (request.artwork.empty()) {
    if (fit_given) return usage_error("--fill and --dither go with --from");
    if (!request.description.empty()) return usage_error("--description goes with --from");
    if (operands != 1) return usage_error("needs the ad's DESCRIPTION.txt, or --from ARTWORK");
    request.description = argv[optind];
  } else if (operands != 0) {
    return usage_error("--from takes no DESCRIPTION.txt");
  }
  // make_pack gets stdout for its own output. Any failure returns its message here, and exit
  // status is 1.
  if (const std::string error = bbsad::pack::make_pack(request, stdout); !error.empty()) {
    std::fprintf(stderr, "bbsad-make-pack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
