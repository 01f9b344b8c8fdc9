/*
 * Output goes to two files in a fresh scratch directory rather than through pipes, so a child that
 * writes a lot to both streams cannot stall while the parent waits for it. The files are read back
 * only after the wait, then the directory is removed. If the scratch directory or the child cannot
 * be made, the caller gets the untouched defaults: exit code -1, signal 0, no output.
 */
#include "tests/render_frames/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace tests {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& directory,
                      const std::map<std::string, std::optional<std::string>>& environment) {
  ProgramRun run;
  char pattern[] = "/tmp/program-run-XXXXXX";
  if (!mkdtemp(pattern)) return run;
  const std::filesystem::path scratch = pattern;
  const std::string outPath = (scratch / "out").string();
  const std::string errPath = (scratch / "err").string();

  std::vector<std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string variable = *entry;
    // An inherited entry is dropped when the caller names its variable, so a new value is not
    // listed twice and nullopt leaves it unset.
    if (!environment.contains(variable.substr(0, variable.find('='))))
      variables.push_back(variable);
  }
  for (const auto& [name, value] : environment)
    if (value) variables.push_back(name + "=" + *value);
  std::vector<char*> envp;
  // These pointers reach into the strings, so `variables` must not change before the spawn.
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // The child changes directory before the program is executed, so a relative `program` is looked
  // up from `directory`.
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned == 0) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid) {
      if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    }
    run.out = ReadAll(outPath);
    run.err = ReadAll(errPath);
  }
  std::filesystem::remove_all(scratch);
  return run;
}

}  // namespace tests
