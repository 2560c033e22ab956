/*
 * Builds a board's advertisement pack in OutputFolder's temporary folder and commits it only after
 * every part is written. make_pack first checks what needs no output: the board's words, the DOS
 * name, the upload texts, the DOS template, the prebuilt site, the bbsad program and whether its
 * help mentions --ans. It then writes picture.png, reads it back as a Picture with its colours,
 * and makes the EXE, the ZIP and the site from that. The login screen, GIF and video come from
 * running bbsad headless on the picture file, and README.TXT is written last. Every step returns
 * an error text, empty on success, and make_pack returns the first one.
 */
#include "adkit/pack/ad_pack.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

#include "adkit/description/ad_description.h"
#include "adkit/drawing/advertisement.h"
#include "adkit/import/own_colours.h"
#include "adkit/install/installed_data.h"
#include "adkit/pack/program_run.h"
#include "adkit/package/board_lookup.h"
#include "adkit/package/dos_upload.h"
#include "adkit/site/web_site.h"
#include "artwork/colour_table.h"
#include "platform/emulated/emulated_adapter.h"
#include "platform/files/atomic_file.h"
#include "platform/files/output_folder.h"
#include "platform/files/picture_file.h"
#include "platform/files/picture_png.h"
#include "platform/files/whole_file.h"

namespace bbsad::pack {
namespace {

namespace fs = std::filesystem;

// The show's frames the posted files hold: a fire already burning, from
// frame 181 (three seconds in) on. The login screen is frame 600.
constexpr int post_from = 181;
constexpr int gif_to = 300;    // two seconds, 30 GIF frames a second
constexpr int video_to = 360;  // three seconds, every frame
constexpr int screen_frame = 600;

// The five file names of the pack that depend on the stem.
struct Names {
  std::string exe, zip, ans, gif, video;
};

Names names_for(const std::string& stem) {
  std::string lower;
  for (const char c : stem) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // DOS files keep the capital stem and the files to post a lower-case one: "ABC" gives ABC.EXE,
  // ABC.ZIP, ABC.ANS, abc.gif and abc.mp4.
  return {stem + ".EXE", stem + ".ZIP", stem + ".ANS", lower + ".gif", lower + ".mp4"};
}

// The board's words: from the description, the options over them; with
// artwork, from the options (or a description named with them).
std::string board_text(const PackRequest& request, dos::BoardText& board) {
  // Without artwork, or with a description beside it, the words come from the description with the
  // options laid over them, and missing ones are reported.
  if (request.artwork.empty() || !request.description.empty()) {
    const dos::FoundBoard found = dos::find_board_text({"", request.description, request.given});
    if (!found.error.empty()) return found.error;
    board = found.board;
    return dos::missing_board_text(found, "the pack", true);
  }
  // With artwork alone only the options give the words, so all three must be there;
  // missing_options names those that are not.
  board = request.given;
  const std::string missing = dos::missing_options(board, true);
  if (missing.empty()) return {};
  return "with --from, the pack needs the board's name, phone number and pitch: give " + missing;
}

// The picture, written as bbsad-make-picture writes it.
std::string make_picture(const PackRequest& request, const std::string& path) {
  // Artwork is fitted to the area, given colours of its own and written with the palette chosen
  // for it.
  if (!request.artwork.empty()) {
    const FittedArtwork art = fit_artwork(request.artwork, request.fit);
    if (!art.error.empty()) return art.error;
    const OwnColourPicture own = choose_own_colours(art.rgb, request.dither);
    if (!own.error.empty()) return request.artwork + ": " + own.error;
    return write_picture_png(path, PictureIndices(own.indices.data(), PictureIndices::extent),
                             own.palette);
  }
  // From a description: parsed, drawn, its warnings printed but not fatal, and written with the
  // colour table's palette.
  std::string text;
  if (std::string error = read_whole_file(request.description, text); !error.empty()) return error;
  const AdParse parsed = parse_ad_description(text, request.description);
  if (!parsed.error.empty()) return parsed.error;
  const Advertisement ad = draw_advertisement(parsed.ad, request.description);
  if (!ad.error.empty()) return ad.error;
  for (const std::string& warning : ad.warnings) {
    std::fprintf(stderr, "bbsad-make-pack: warning: %s\n", warning.c_str());
  }
  // The whole DAC's levels, each expanded to 8 bits, so the PNG holds the colours the adapter
  // shows.
  std::array<std::uint8_t, EmulatedAdapter::dac_size> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = EmulatedAdapter::expand_level(colour_table.levels[i]);
  }
  return write_picture_png(path, PictureIndices(ad.indices.data(), PictureIndices::extent),
                           palette);
}

std::string write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // The writer reports success only when every byte was written; write_file_atomically is given
  // that result.
  return write_file_atomically(path, [&](std::FILE* out) {
    return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  });
}

// Which file goes where, for the sysop, in DOS's line ends as the rest of
// the pack.
std::string pack_readme(const dos::BoardText& board, const Names& names, bool with_ans) {
  std::ostringstream text;
  text << board.board << ": the advertisement pack\n"
       << board.phone << " - " << board.pitch << "\n\n"
       << "Every file of the ad, and where it goes:\n\n";
  const auto entry = [&](const std::string& name, const char* where) {
    // Pads each name to 14 columns, as the continuation lines are indented, so descriptions line
    // up: "ABC.ZIP" gets 7 spaces; a name of 14 characters or more gets one.
    text << name << std::string(name.size() < 14 ? 14 - name.size() : 1, ' ') << where << "\n";
  };
  entry(names.zip,
        "Upload to your board's file area and to other boards: the\n"
        "              program with FILE_ID.DIZ (the file list's description)\n"
        "              and README.TXT (how to run it).");
  entry(names.exe,
        "The ad itself, a DOS program for a 386 or later with a VBE card:\n"
        "              run it in DOSBox or on a PC; Esc ends it.");
  if (with_ans) {
    entry(names.ans,
          "The ad as an ANSI screen (80 columns, code page 437) for callers:\n"
          "              your board's login or logoff screen, or a bulletin.");
  }
  entry("site/",
        "The ad as a web page: copy the whole folder to your web server\n"
        "              (it must serve .wasm as application/wasm).");
  entry(names.gif, "A looping animation to post where pictures go: forums, chats.");
  entry(names.video, "A short video (H.264) to post where videos go.");
  entry("picture.png",
        "The ad's picture, 640x480 in 256 colours, which every file above\n"
        "              shows: bbsad --picture picture.png shows it in a window.");
  std::string crlf;
  // The text is built with \n and turned into \r\n at the end, so each line, the continuation
  // lines too, ends as DOS expects.
  for (const char c : text.str()) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crlf;
}

// bbsad --headless on the picture, frames frames, writing output.
std::string run_show(const std::string& bbsad, int frames, const std::string& picture,
                     const std::vector<std::string>& output) {
  // run_program takes the first argument as the program's path.
  std::vector<std::string> arguments = {
      bbsad, "--headless", "--frames", std::to_string(frames), "--picture", picture};
  arguments.insert(arguments.end(), output.begin(), output.end());
  return run_program(arguments);
}

// The .ANS login screen, whose SAUCE record bbsad titles with the picture
// file's name: the picture is shown to it under the board's name, through
// a link in a folder of the pack's own that goes before the pack is done.
std::string make_login_screen(const std::string& bbsad, const fs::path& folder,
                              const std::string& board, const std::string& name) {
  // A SAUCE title holds 35 characters; a file name cannot hold a slash.
  constexpr std::size_t title_characters = 35;
  // Counts UTF-8 characters, not bytes: bytes of the form 10xxxxxx continue a character and are
  // not counted, so the title stops before the lead byte of the 36th character and no character is
  // cut. A slash becomes a dash, so "A/B" gives "A-B".
  std::string title;
  std::size_t characters = 0;
  for (const char c : board) {
    const bool continues = (static_cast<unsigned char>(c) & 0xC0U) == 0x80U;
    if (!continues && ++characters > title_characters) break;
    title += c == '/' ? '-' : c;
  }
  // A hidden folder inside the pack's temporary folder holds a link named by the title, pointing
  // back to picture.png, so bbsad reads the picture under the board's name.
  const fs::path titled = folder / ".login-screen";
  const fs::path picture = titled / (title + ".png");
  std::error_code error;
  fs::create_directory(titled, error);
  // The link is made only if the folder was made, so one check reports whichever step failed.
  if (!error) fs::create_symlink("../picture.png", picture, error);
  if (error) return "cannot make " + picture.string() + ": " + error.message();
  std::string failed =
      run_show(bbsad, screen_frame, picture.string(), {"--ans", (folder / name).string()});
  // The folder goes after the run whatever its result, so it is not committed with the pack.
  fs::remove_all(titled, error);
  return failed;
}

}  // namespace

// Splits on whitespace and skips a first word "the", in any case, when more words follow; "The
// Dark Tower BBS" gives DARKTOWE, and "The" alone gives THE.
std::string dos_name_for(const std::string& board) {
  std::istringstream words(board);
  std::vector<std::string> kept;
  for (std::string word; words >> word;) kept.push_back(word);
  std::string name;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    std::string lower = kept[i];
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (i == 0 && kept.size() > 1 && lower == "the") continue;
    for (const char c : kept[i]) {
      const auto byte = static_cast<unsigned char>(c);
      // Bytes of 0x80 and up are dropped before isalnum sees them, so UTF-8 letters never count
      // under any locale.
      if (byte < 0x80 && std::isalnum(byte) != 0 && name.size() < 8) {
        name += static_cast<char>(std::toupper(byte));
      }
    }
  }
  return name.empty() ? "AD" : name;
}

std::string make_pack(const PackRequest& request, std::FILE* report) {
  // Everything that can be found wrong before the work is, first.
  dos::BoardText board;
  if (std::string error = board_text(request, board); !error.empty()) return error;
  const std::string stem = request.dos_name.empty() ? dos_name_for(board.board) : request.dos_name;
  std::string exe_name;
  // dos_file_name alone is not enough: a stem such as "A.B" is refused by the check for a dot.
  if (!dos::dos_file_name(stem + ".EXE", exe_name) || stem.find('.') != std::string::npos) {
    return "'" + stem + "' is not a DOS name for the program (at most 8 letters or digits)";
  }
  // The stem is taken back from the name dos_file_name returned, without its 4-character ".EXE".
  const Names names = names_for(exe_name.substr(0, exe_name.size() - 4));
  const dos::UploadTexts texts = dos::make_upload_texts(board, exe_name);
  if (!texts.error.empty()) return texts.error;
  const dos::DosTemplate code = dos::read_dos_template(request.dos_template);
  if (!code.error.empty()) return code.error;
  std::string prebuilt = request.prebuilt;
  if (prebuilt.empty()) {
    // The installed site is found through its page template, and the folder holding that template
    // is the prebuilt site.
    const DataFile page = find_installed_data(std::string("site/") + site::page_template);
    if (!page.error.empty()) return page.error + "; --prebuilt names the prebuilt site";
    prebuilt = page.path.parent_path().string();
  }
  std::string bbsad =
      request.bbsad.empty() ? program_beside("bbsad", "platform/app") : request.bbsad;
  if (bbsad.empty()) return "cannot find the bbsad program beside this one; --bbsad names it";
  std::string help;
  // The help text is captured to learn whether this bbsad can write an ANSI screen; without --ans
  // in it the pack has no .ANS.
  if (std::string error = run_program({bbsad, "--help"}, &help); !error.empty()) return error;
  const bool with_ans = help.find("--ans") != std::string::npos;

  OutputFolder pack;
  if (std::string error = pack.open(request.folder); !error.empty()) return error;
  // Parts are written under the temporary path, while the report names them under request.folder,
  // where they stand after the commit.
  const fs::path folder(pack.temporary());
  const auto told = [&](const std::string& name, const std::string& what) {
    std::fprintf(report, "%s/%s: %s\n", request.folder.c_str(), name.c_str(), what.c_str());
  };

  const std::string picture_path = (folder / "picture.png").string();
  if (std::string error = make_picture(request, picture_path); !error.empty()) return error;
  auto picture = std::make_unique<Picture>();
  ColourTable colours{};
  std::vector<std::uint8_t> picture_file;
  // The written PNG is read back as bbsad reads pictures, so the EXE and the site use exactly what
  // the file holds; picture_file receives the file's bytes for the site.
  const PictureCheck check = read_picture_file(picture_path, *picture, colours, &picture_file);
  for (const std::string& warning : check.warnings) std::fprintf(stderr, "%s\n", warning.c_str());
  if (!check.ok()) return check.error;
  told("picture.png", "the picture");

  const dos::DosProgram program = dos::make_dos_program(code, *picture, colours);
  if (!program.error.empty()) return program.error;
  if (std::string error = write_bytes((folder / names.exe).string(), program.exe); !error.empty()) {
    return error;
  }
  told(names.exe, std::to_string(program.exe.size()) + " bytes");
  if (std::string error =
          dos::write_upload_zip((folder / names.zip).string(), exe_name, program.exe, texts);
      !error.empty()) {
    return error;
  }
  told(names.zip, names.exe + ", FILE_ID.DIZ, README.TXT");

  std::error_code made;
  // The site folder must exist before write_site writes into it.
  fs::create_directory(folder / "site", made);
  if (made) return "cannot make " + (folder / "site").string() + ": " + made.message();
  if (std::string error = site::write_site(prebuilt, picture_file, *picture, colours, board,
                                           (folder / "site").string());
      !error.empty()) {
    return error;
  }
  told("site/", "the web site");

  const auto show = [&](int frames, const std::vector<std::string>& output) {
    return run_show(bbsad, frames, picture_path, output);
  };
  if (with_ans) {
    if (std::string error = make_login_screen(bbsad, folder, board.board, names.ans);
        !error.empty()) {
      return error;
    }
    told(names.ans, "the login screen");
  } else {
    std::fprintf(report, "%s: %s has no --ans; the pack has no %s\n", request.folder.c_str(),
                 bbsad.c_str(), names.ans.c_str());
  }
  // bbsad runs to gif_to frames and the GIF starts at post_from, skipping the fire's first frames.
  if (std::string error = show(gif_to, {"--gif", (folder / names.gif).string(), "--gif-from",
                                        std::to_string(post_from)});
      !error.empty()) {
    return error;
  }
  told(names.gif, "an animation to post");
  if (std::string error = show(video_to, {"--video", (folder / names.video).string(),
                                          "--video-from", std::to_string(post_from)});
      !error.empty()) {
    return error;
  }
  told(names.video, "a video to post");

  // The README names the .ANS only when the pack holds one.
  const std::string readme = pack_readme(board, names, with_ans);
  if (std::string error =
          write_bytes((folder / "README.TXT").string(), {readme.begin(), readme.end()});
      !error.empty()) {
    return error;
  }
  told("README.TXT", "which file goes where");
  // The commit comes last, so the folder appears only with every part; its error is the result.
  return pack.commit();
}

}  // namespace bbsad::pack
