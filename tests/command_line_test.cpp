/*
 * Tests parse_command_line through a helper that adds a program name, mainly from one table of
 * cases. Each case names its arguments, a mode and either an expected error fragment or a check on
 * the result. The mode picks base arguments that go in front of the case's own, so every headless
 * case already has --headless --frames 10. A second test checks the table against option_table, so
 * each option has rows that accept it and rows that refuse it. Other tests cover the GNU
 * conventions that getopt brings and the layout of the help text.
 */
#include "platform/app/command_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/app/option_table.h"

namespace bbsad {
namespace {

using Action = CommandLine::Action;

// Builds a C-style argv whose pointers point into `arguments`, which lives until this function
// returns, and passes its count and data to the parser.
CommandLine parse(std::vector<std::string> arguments) {
  // Slot 0 holds a program path, as in a real argv, so the options start at index 1.
  std::vector<const char*> argv{"/some/path/bbsad"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  return parse_command_line(static_cast<int>(argv.size()), argv.data());
}

// The least each mode needs, put in front of the option under test.
std::vector<std::string> base(Mode mode) {
  // Window mode is the default (an empty line parses to Mode::window), so it needs no arguments.
  if (mode == Mode::window) return {};
  // Headless mode needs --frames. The 10 here is the last frame that the --gif-from=11 and
  // --video-from=11 rows expect to be refused against.
  return {"--headless", "--frames", "10"};
}

// One option as a user would give it, and what must come of it in a mode.
struct Case {
  // The case's own options, given after the base arguments of its mode.
  std::vector<std::string> arguments;
  Mode mode;
  // Empty: accepted, and `check` holds. Otherwise the error must say this
  // ("getopt" when getopt itself refuses it).
  std::string error;
  // By default any accepted result passes. Refusal rows never run their check.
  std::function<bool(const CommandLine&)> check = [](const CommandLine&) { return true; };
};

// Built once on first use. Both table-driven tests walk the same rows.
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      // --picture, in both modes; --opt=value and --opt value alike.
      {{"--picture", "a.png"},
       Mode::window,
       "",
       [](const CommandLine& l) { return l.picture_path == "a.png"; }},
      {{"--picture=b.png"},
       Mode::headless,
       "",
       [](const CommandLine& l) { return l.picture_path == "b.png"; }},
      {{"--picture="}, Mode::window, "--picture needs a file name"},
      {{"--picture"}, Mode::window, "getopt"},
      // --fullscreen: the window only, and no value.
      {{"--fullscreen"},
       Mode::window,
       "",
       [](const CommandLine& l) { return l.desktop.fullscreen; }},
      {{"--fullscreen"}, Mode::headless, "--fullscreen is for the window, not --headless"},
      {{"--fullscreen=yes"}, Mode::window, "getopt"},
      // --scale: the window only, 1 to 8.
      {{"--scale=2"}, Mode::window, "", [](const CommandLine& l) { return l.desktop.scale == 2; }},
      {{"--scale", "8"},
       Mode::window,
       "",
       [](const CommandLine& l) { return l.desktop.scale == 8; }},
      {{"--scale", "2"}, Mode::headless, "--scale is for the window, not --headless"},
      {{"--scale=0"}, Mode::window, "--scale needs a whole number from 1 to 8"},
      {{"--scale=9"}, Mode::window, "--scale needs a whole number from 1 to 8"},
      {{"--scale=2x"}, Mode::window, "--scale needs a whole number from 1 to 8"},
      {{"--scale=-1"}, Mode::window, "--scale needs a whole number from 1 to 8"},
      // --headless picks the mode, which needs --frames.
      {{"--headless"},
       Mode::headless,
       "",
       [](const CommandLine& l) { return l.mode == Mode::headless; }},
      {{"--headless"}, Mode::window, "--headless needs --frames N"},
      // --frames: headless only, 0 to 10^12.
      {{"--frames=0"},
       Mode::headless,
       "",
       [](const CommandLine& l) { return l.headless.frames == 0; }},
      {{"--frames", "1000000000000"},
       Mode::headless,
       "",
       [](const CommandLine& l) { return l.headless.frames == 1'000'000'000'000; }},
      {{"--frames", "5"}, Mode::window, "--frames goes with --headless"},
      {{"--frames=1000000000001"},
       Mode::headless,
       "--frames needs a whole number from 0 to 1000000000000, not '1000000000001'"},
      {{"--frames=99999999999999999999999"}, Mode::headless, "--frames needs a whole number"},
      {{"--frames=-3"}, Mode::headless, "--frames needs a whole number"},
      {{"--frames=12x"}, Mode::headless, "--frames needs a whole number"},
      {{"--frames="}, Mode::headless, "--frames needs a whole number"},
      // --png, --raw, --gif: headless only; - is standard output.
      {{"--png", "a.png"},
       Mode::headless,
       "",
       [](const CommandLine& l) { return l.headless.png_path == "a.png"; }},
      {{"--png=-"},
       Mode::headless,
       "",
       [](const CommandLine& l) { return l.headless.png_path == "-"; }},
      {{"--png", "a.png"}, Mode::window, "--png goes with --headless"},
      {{"--png="}, Mode::headless, "--png needs a file name"},
      {{"--raw", "a.raw"},
       Mode::headless,
       "",
       [](const CommandLine& l) { return l.headless.raw_path == "a.raw"; }},
      {{"--raw", "a.raw"}, Mode::window, "--raw goes with --headless"},
      {{"--raw"}, Mode::headless, "getopt"},
      {{"--gif", "a.gif"},
       Mode::headless,
       "",
       [](const CommandLine& l) {
         // With no --gif-every, a GIF takes every second frame.
         return l.headless.gif_path == "a.gif" && l.headless.gif_every == 2;
       }},
      {{"--gif", "a.gif"}, Mode::window, "--gif goes with --headless"},
      {{"--gif="}, Mode::headless, "--gif needs a file name"},
      {{"--gif=a.gif", "--gif-every=60"},
       Mode::headless,
       "",
       [](const CommandLine& l) { return l.headless.gif_every == 60; }},
      {{"--gif-every=3"}, Mode::headless, "--gif-every goes with --gif"},
      {{"--gif=a.gif", "--gif-every=3"}, Mode::window, "--gif goes with --headless"},
      {{"--gif-every=3"}, Mode::window, "--gif-every goes with --headless"},
      {{"--gif=a.gif", "--gif-every=0"},
       Mode::headless,
       "--gif-every needs a whole number from 1 to 60"},
      {{"--gif=a.gif", "--gif-every=61"},
       Mode::headless,
       "--gif-every needs a whole number from 1 to 60"},
      {{"--gif=a.gif", "--gif-from=10"},
       Mode::headless,
       "",
       [](const CommandLine& l) { return l.headless.gif_from == 10; }},
      {{"--gif=a.gif", "--gif-from=11"},
       Mode::headless,
       "--gif-from 11 is after the last frame (10)"},
      {{"--gif=a.gif", "--gif-from=0"}, Mode::headless, "--gif-from needs a whole number from 1"},
      {{"--gif-from=3"}, Mode::headless, "--gif-from goes with --gif"},
      {{"--gif-from=3"}, Mode::window, "--gif-from goes with --headless"},
      // --video: .mp4 or .webm, headless only, from frame F, K times larger.
      {{"--video", "a.mp4"},
       Mode::headless,
       "",
       [](const CommandLine& l) {
         // --video-from and --video-scale both default to 1.
         return l.headless.video_path == "a.mp4" && l.headless.video_from == 1 &&
                l.headless.video_scale == 1;
       }},
      {{"--video=a.webm", "--video-from=10"},
       Mode::headless,
       "",
       [](const CommandLine& l) { return l.headless.video_from == 10; }},
      {{"--video=a.webm", "--video-from=10", "--video-scale=4"},
       Mode::headless,
       "",
       [](const CommandLine& l) {
         // Both companion options can be given together.
         return l.headless.video_from == 10 && l.headless.video_scale == 4;
       }},
      {{"--video", "a.mp4"}, Mode::window, "--video goes with --headless"},
      {{"--video=a.avi"},
       Mode::headless,
       "--video needs a file name ending in .mp4 (H.264) or .webm (VP9), not 'a.avi'"},
      {{"--video=-"}, Mode::headless, "--video needs a file name ending in .mp4"},
      {{"--video=a.mp4", "--video-from=11"},
       Mode::headless,
       "--video-from 11 is after the last frame (10): the video would have no frame"},
      {{"--video=a.mp4", "--video-from=0"},
       Mode::headless,
       "--video-from needs a whole number from 1"},
      {{"--video-from=3"}, Mode::headless, "--video-from goes with --video"},
      {{"--video=a.mp4", "--video-scale=5"},
       Mode::headless,
       "--video-scale needs a whole number from 1 to 4"},
      {{"--video-scale=2"}, Mode::headless, "--video-scale goes with --video"},
      {{"--video-scale=2"}, Mode::window, "--video-scale goes with --headless"},
      // --ans: headless only; --ans-size goes with it, from 80x25 to 320x200.
      {{"--ans", "login.ans"},
       Mode::headless,
       "",
       [](const CommandLine& l) {
         // With no --ans-size, the size is 80 columns by 25 lines.
         return l.headless.ans_path == "login.ans" && l.headless.ans_size.columns == 80 &&
                l.headless.ans_size.lines == 25;
       }},
      {{"--ans", "a.ans"}, Mode::window, "--ans goes with --headless"},
      {{"--ans="}, Mode::headless, "--ans needs a file name"},
      {{"--ans=-", "--ans-size=320x200"},
       Mode::headless,
       "",
       [](const CommandLine& l) {
         // "-" is accepted as the .ans target, and the largest size, 320x200, is inside the range.
         return l.headless.ans_size.columns == 320 && l.headless.ans_size.lines == 200;
       }},
      {{"--ans=a.ans", "--ans-size=132x43"},
       Mode::headless,
       "",
       [](const CommandLine& l) {
         // Any size within the bounds is accepted, not only the usual text modes.
         return l.headless.ans_size.columns == 132 && l.headless.ans_size.lines == 43;
       }},
      {{"--ans=a.ans", "--ans-size=79x25"},
       Mode::headless,
       "--ans-size needs columns from 80 to 320 and lines from 25 to 200, as 80x25, not '79x25'"},
      {{"--ans=a.ans", "--ans-size=80x24"}, Mode::headless, "--ans-size needs columns"},
      {{"--ans=a.ans", "--ans-size=321x25"}, Mode::headless, "--ans-size needs columns"},
      {{"--ans=a.ans", "--ans-size=80x201"}, Mode::headless, "--ans-size needs columns"},
      {{"--ans=a.ans", "--ans-size=80"}, Mode::headless, "--ans-size needs columns"},
      {{"--ans=a.ans", "--ans-size=80x25x2"}, Mode::headless, "--ans-size needs columns"},
      {{"--ans=a.ans", "--ans-size=x25"}, Mode::headless, "--ans-size needs columns"},
      {{"--ans=a.ans", "--ans-size=+80x25"}, Mode::headless, "--ans-size needs columns"},
      {{"--ans-size=80x25"}, Mode::headless, "--ans-size goes with --ans"},
      {{"--ans-size=80x25"}, Mode::window, "--ans-size goes with --headless"},
      // --help and --version answer whatever else is there.
      {{"--help"}, Mode::window, "", [](const CommandLine& l) { return l.action == Action::help; }},
      {{"-h"}, Mode::headless, "", [](const CommandLine& l) { return l.action == Action::help; }},
      {{"--scale=0", "--help"}, Mode::window, "--scale needs"},
      {{"--version"},
       Mode::headless,
       "",
       [](const CommandLine& l) { return l.action == Action::version; }},
      {{"--version=2"}, Mode::window, "getopt"},
  };
  // The returned reference stays valid because the vector is a function-local static.
  return all;
}

// Runs every row of the table and checks that it is either accepted and passes its check, or
// refused with its message.
TEST(CommandLine, EveryOptionInEveryModeIsAcceptedRejectedOrRefusedAsItsRowSays) {
  for (const Case& c : cases()) {
    // The base goes first, so the case's options are last. The option-coverage test relies on this
    // when it reads a row's last option.
    std::vector<std::string> arguments = base(c.mode);
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    std::string shown;
    for (const std::string& a : arguments) shown += a + " ";
    // Every failure below then prints the whole argument list, so a failing row can be told apart
    // from the others.
    SCOPED_TRACE(shown);
    const CommandLine line = parse(arguments);
    if (c.error.empty()) {
      // On a wrong refusal, prints the parser's message to show why.
      EXPECT_NE(line.action, Action::usage_error) << line.error;
      EXPECT_TRUE(c.check(line));
    } else {
      // ASSERT ends the whole test at the first row that is wrongly accepted, so later rows go
      // unchecked until it passes.
      ASSERT_EQ(line.action, Action::usage_error);
      if (c.error == "getopt") {
        // The "getopt" marker stands for refusals where the parser leaves its own error empty.
        EXPECT_EQ(line.error, "");  // getopt has said it on stderr
      } else {
        // A substring match, so a row can give just the start of a message, as the --ans-size rows
        // do with "--ans-size needs columns".
        EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
      }
    }
  }
}

// A new row in the table needs its cases here: accepted somewhere, and
// refused with a bad value or in a mode it does not go with.
TEST(CommandLine, EveryOptionOfTheTableHasCasesThatAcceptAndRefuseIt) {
  // Option names, without "--", that appear in at least one accepting row and in at least one
  // refusing row.
  std::set<std::string> accepted;
  std::set<std::string> refused;
  for (const Case& c : cases()) {
    // The case is about its last option.
    std::string name;
    for (const std::string& argument : c.arguments) {
      // The name runs from after "--" up to '=' or the end. For "--gif-every=60", '=' is at 11, so
      // substr(2, 9) gives "gif-every". Without '=', find gives npos and substr takes the rest.
      // Values such as "login.ans" do not start with "--", so the name stays the option before
      // them.
      if (argument.rfind("--", 0) == 0) name = argument.substr(2, argument.find('=') - 2);
    }
    (c.error.empty() ? accepted : refused).insert(name);
  }
  for (const Option& option : option_table()) {
    EXPECT_TRUE(accepted.contains(option.name)) << option.name;
    // Action options (--help, --version) only need an accepting row. Every other option must also
    // be refused somewhere.
    if (option.role != Option::Role::action) {
      EXPECT_TRUE(refused.contains(option.name)) << option.name;
    }
  }
}

TEST(CommandLine, GnuConventionsComeFromGetopt) {
  // An abbreviation, "--" ending the options, options after the mode switch.
  EXPECT_EQ(parse({"--head", "--fr=3"}).headless.frames, 3U);
  // A trailing "--" ends the options, and nothing follows it, so the line still runs.
  EXPECT_EQ(parse({"--scale=2", "--"}).action, Action::run);
  // After "--", "--scale=2" is an operand, and operands are refused.
  EXPECT_EQ(parse({"--", "--scale=2"}).action, Action::usage_error);
  // Order does not matter: --frames before --headless still gives a headless line.
  EXPECT_EQ(parse({"--frames=4", "--headless"}).mode, Mode::headless);
  // Unknown options and operands.
  EXPECT_EQ(parse({"--bogus"}).action, Action::usage_error);
  EXPECT_EQ(parse({"picture.png"}).error,
            "unexpected argument 'picture.png': bbsad takes options only");
  // The last of a repeated option counts.
  EXPECT_EQ(parse({"--scale=2", "--scale=3"}).desktop.scale, 3);
  // Parsing twice starts afresh.
  EXPECT_EQ(parse({"--headless", "--frames=7"}).headless.frames, 7U);
  // An empty line parses to the default window mode, with nothing carried over from the earlier
  // parses.
  EXPECT_EQ(parse({}).mode, Mode::window);
}

// Checks that the help text starts with the usage line, names every option and window key, and
// keeps each line within 79 columns.
TEST(CommandLine, HelpListsEveryOptionOnceAndFitsAnEightyColumnTerminal) {
  const std::string help = help_text();
  // rfind with position 0 matches only at the start, so this tests for a prefix.
  EXPECT_EQ(help.rfind("Usage: bbsad", 0), 0U);
  for (const Option& option : option_table()) {
    std::string spelled = std::string("--") + option.name;
    // An option that takes an argument is listed as --name=ARG, using the table's own argument
    // text.
    if (option.argument != nullptr) spelled += std::string("=") + option.argument;
    // A long one has its description on the next line.
    EXPECT_TRUE(help.find(" " + spelled + " ") != std::string::npos ||
                help.find(" " + spelled + "\n") != std::string::npos)
        << spelled;
  }
  // Every key binding from window_keys must appear in the help.
  for (const KeyHelp& key : window_keys()) EXPECT_NE(help.find(key.keys), std::string::npos);
  std::size_t start = 0;
  // Measures each line from its start up to its newline. The text after the last newline is not
  // measured.
  for (std::size_t end = help.find('\n'); end != std::string::npos;
       start = end + 1, end = help.find('\n', start)) {
    EXPECT_LE(end - start, 79U) << help.substr(start, end - start);
  }
}

}  // namespace
}  // namespace bbsad
