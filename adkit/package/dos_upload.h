#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "adkit/package/ad_package.h"
#include "artwork/colour_table.h"
#include "artwork/picture.h"

namespace bbsad::dos {

// A DOS ad and the ZIP a board uploads, as bbsad-make-dos-exe and
// bbsad-make-pack both make them: the program from the installed template
// with the picture in front, and beside it in the ZIP FILE_ID.DIZ and
// README.TXT.

// An 8.3 name in capitals, as DOS shows it, from a path's file name; false
// when it is none.
bool dos_file_name(const std::string& path, std::string& name);

struct DosTemplate {
  std::vector<std::uint8_t> bytes;
  std::string path;
  std::string error;  // empty when read
};

// The template named, or else the one installed with bbsad.
DosTemplate read_dos_template(const std::string& named);

struct DosProgram {
  std::vector<std::uint8_t> exe;
  std::size_t picture_bytes = 0;  // of the EXE, the compressed picture
  std::string error;              // empty when made
};

DosProgram make_dos_program(const DosTemplate& code, const Picture& picture,
                            const ColourTable& colours);

struct UploadTexts {
  TextFile diz;
  TextFile readme;
  std::string error;  // names the file that could not be made
};

// Made before anything is written, so that a text that does not fit stops
// a tool with nothing half done.
UploadTexts make_upload_texts(const BoardText& board, const std::string& exe_name);

// The ZIP: the program under exe_name, FILE_ID.DIZ and README.TXT.
std::string write_upload_zip(const std::string& path, const std::string& exe_name,
                             const std::vector<std::uint8_t>& exe, const UploadTexts& texts);

}  // namespace bbsad::dos
