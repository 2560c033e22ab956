/*
 * Runs another program as a child process and waits for it, returning an error text or empty. Its
 * standard output either goes through a pipe into output or to /dev/null, while standard error is
 * shared with this tool. program_beside finds an executable next to the running program or, in a
 * build tree, under the given build folder.
 */
#include "adkit/pack/program_run.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

namespace bbsad::pack {
namespace {

namespace fs = std::filesystem;

std::string command_line(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) line += (line.empty() ? "" : " ") + argument;
  return line;
}

}  // namespace

std::string run_program(const std::vector<std::string>& arguments, std::string* output) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  // execv wants non-const pointers; the strings belong to arguments, which outlives the call.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int pipe_ends[2] = {-1, -1};
  // The pipe's ends close on exec, so the program keeps only the end duplicated onto its standard
  // output, which dup2 makes without that flag.
  if (output != nullptr && pipe2(pipe_ends, O_CLOEXEC) != 0) {
    return "cannot run " + arguments[0] + ": " + std::strerror(errno);
  }
  // Taken before the fork so the child can tell that the tool ended before prctl took effect, and
  // then exit at once.
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) return "cannot run " + arguments[0] + ": " + std::strerror(errno);
  if (child == 0) {
    // A part is no use once the tool is gone; a SIGTERM to the tool alone
    // ends the program too.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    const int out = output != nullptr ? pipe_ends[1] : open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(127);
    // execv uses the path as given, with no PATH search; when it fails the child exits with 127.
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (output != nullptr) {
    // The parent closes its write end, so read returns 0 once the child and its copies of that end
    // are gone.
    close(pipe_ends[1]);
    char buffer[4096];
    // Reads to end of file, retrying a read that a signal interrupted; any other error stops
    // reading.
    for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) != 0;) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      output->append(buffer, static_cast<std::size_t>(got));
    }
    close(pipe_ends[0]);
  }
  int status = 0;
  // waitpid is retried when a signal interrupts it.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return "cannot wait for " + arguments[0] + ": " + std::strerror(errno);
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  // Status 127 is what the child exits with when it cannot set up or exec, so it is reported as
  // the program not running; a program that itself exits with 127 is reported the same way.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    return "cannot run " + arguments[0];
  }
  return command_line(arguments) +
         (WIFEXITED(status) ? " exited with status " + std::to_string(WEXITSTATUS(status))
                            : std::string(" was ended by signal ") + strsignal(WTERMSIG(status)));
}

std::string program_beside(const std::string& name, const std::string& build_folder) {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const fs::path beside = self.parent_path() / name;
  // A program beside the running one is taken first, if it can be executed.
  if (access(beside.c_str(), X_OK) == 0) return beside.string();
  // The first folder up holding CMakeCache.txt decides: the program under build_folder there, or
  // nothing, without looking further up.
  for (fs::path folder = self.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    if (fs::is_regular_file(folder / "CMakeCache.txt", error)) {
      const fs::path built = folder / build_folder / name;
      return access(built.c_str(), X_OK) == 0 ? built.string() : std::string();
    }
    if (folder == folder.parent_path()) break;
  }
  return {};
}

}  // namespace bbsad::pack
