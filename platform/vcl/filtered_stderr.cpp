#include "platform/vcl/filtered_stderr.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace vcl {
namespace {

std::string ReadAll(int descriptor) {
  std::string text;
  if (lseek(descriptor, 0, SEEK_SET) != 0) return text;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(descriptor, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

void WriteAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(descriptor, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool Names(std::string_view line, std::initializer_list<std::string_view> words) {
  for (std::string_view word : words)
    if (line.find(word) != std::string_view::npos) return true;
  return false;
}

}  // namespace

void WithoutStandardErrorLines(std::initializer_list<std::string_view> words,
                               const std::function<void()>& work) {
  std::fflush(stderr);
  const int caught = memfd_create("standard error", MFD_CLOEXEC);
  const int saved = caught >= 0 ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0) : -1;
  if (saved < 0 || dup2(caught, STDERR_FILENO) < 0) {
    if (saved >= 0) close(saved);
    if (caught >= 0) close(caught);
    work();
    return;
  }
  work();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string_view rest;
  const std::string text = ReadAll(caught);
  close(caught);
  rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::size_t length = end == std::string_view::npos ? rest.size() : end + 1;
    const std::string_view line = rest.substr(0, length);
    if (!Names(line, words)) WriteAll(STDERR_FILENO, line);
    rest.remove_prefix(length);
  }
}

}  // namespace vcl
