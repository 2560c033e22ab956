#pragma once

#include <cstdio>
#include <string>

#include "adkit/import/fitted_artwork.h"
#include "adkit/package/ad_package.h"

namespace bbsad::pack {

// Everything a board hands out for its ad, in one folder, each part made by
// the code that makes it alone: the picture (drawn from the ad's
// description, or converted from artwork), the DOS program and its upload
// ZIP, the web site, the login screen in ANSI, a GIF and a short video to
// post, and a README.TXT that says which file goes where.
struct PackRequest {
  std::string description;  // the ad's description: the picture is drawn from it
  std::string artwork;      // or artwork to convert (then the board's words from the options)
  Fit fit = Fit::whole;
  bool dither = false;
  dos::BoardText given;      // --board, --phone, --pitch, over the description
  std::string dos_name;      // the DOS files' 8-character name; empty: from the board's name
  std::string prebuilt;      // the prebuilt site; empty: the one installed
  std::string dos_template;  // the DOS program's template; empty: the one installed
  std::string bbsad;         // the bbsad program; empty: the one beside this tool
  std::string folder;        // the pack
};

// Writes the pack, whole or not at all, telling each part on report.
// Returns an error, or empty.
std::string make_pack(const PackRequest& request, std::FILE* report);

// The DOS files' name from the board's: its letters and digits, capitals,
// at most 8, without a leading "The"; AD when there are none.
std::string dos_name_for(const std::string& board);

}  // namespace bbsad::pack
