#include "app/render_frames/png_file.h"

#include <fcntl.h>
#include <limits.h>
#include <png.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace render_frames {
namespace {

std::string Reason(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where the image goes: the path itself for anything but a regular file, else the file the
// path ends at once every symbolic link is followed (which need not exist yet).
struct Target {
  std::string path;
  bool direct = false;         // an existing file that is not a regular one: write it in place
  std::optional<mode_t> mode;  // an existing regular file's permissions, kept by its successor
  std::string error;
};

Target Resolve(const std::string& path) {
  Target target;
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      target.error = Reason(path, EISDIR);
    } else if (!S_ISREG(status.st_mode)) {
      target.path = path;
      target.direct = true;
    } else if (char* real = realpath(path.c_str(), nullptr)) {
      target.path = real;
      target.mode = status.st_mode & 07777;
      std::free(real);
    } else {
      target.error = Reason(path, errno);
    }
    return target;
  }
  if (errno != ENOENT) {
    target.error = Reason(path, errno);
    return target;
  }
  // Nothing there yet, perhaps at the end of dangling links: follow them to the name to create.
  std::string current = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat link {};
    if (lstat(current.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
      target.path = current;
      return target;
    }
    char next[PATH_MAX];
    const ssize_t length = readlink(current.c_str(), next, sizeof next - 1);
    if (length < 0) {
      target.error = Reason(path, errno);
      return target;
    }
    const std::string to(next, static_cast<std::size_t>(length));
    current = !to.empty() && to.front() == '/' ? to : DirectoryOf(current) + "/" + to;
  }
  target.error = Reason(path, ELOOP);
  return target;
}

// The temporary file, named for the signal handlers, which may run at any point of the write.
char pendingTemporary[PATH_MAX];
volatile sig_atomic_t temporaryPending = 0;
constexpr int kInterrupting[] = {SIGINT, SIGTERM};

extern "C" void RemoveTemporaryAndEnd(int signal) {
  if (temporaryPending) unlink(pendingTemporary);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, nullptr);
  raise(signal);
}

// While alive, SIGINT and SIGTERM remove the temporary file before ending the program as they
// would have; handlers the program set to ignore them are left alone.
class TemporaryGuard {
 public:
  explicit TemporaryGuard(const std::string& path) {
    std::snprintf(pendingTemporary, sizeof pendingTemporary, "%s", path.c_str());
    temporaryPending = 1;
    struct sigaction handler {};
    handler.sa_handler = RemoveTemporaryAndEnd;
    sigemptyset(&handler.sa_mask);
    for (int signal : kInterrupting) sigaddset(&handler.sa_mask, signal);
    for (std::size_t i = 0; i < std::size(kInterrupting); ++i) {
      sigaction(kInterrupting[i], nullptr, &previous_[i]);
      if (previous_[i].sa_handler != SIG_IGN) sigaction(kInterrupting[i], &handler, nullptr);
    }
  }
  // Renames the file over `target`, or removes it, with the signals held meanwhile, so that no
  // signal finds the file half-way between the two names; a signal that came meanwhile is
  // delivered after, as it would have been.
  int Finish(const std::string& temporary, const std::string* target) {
    sigset_t held, before;
    sigemptyset(&held);
    for (int signal : kInterrupting) sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &before);
    int error = 0;
    if (target != nullptr && rename(temporary.c_str(), target->c_str()) != 0) error = errno;
    if (target == nullptr || error != 0) unlink(temporary.c_str());
    temporaryPending = 0;
    for (std::size_t i = 0; i < std::size(kInterrupting); ++i)
      sigaction(kInterrupting[i], &previous_[i], nullptr);
    finished_ = true;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return error;
  }
  ~TemporaryGuard() {
    if (!finished_) Finish(pendingTemporary, nullptr);
  }
  TemporaryGuard(const TemporaryGuard&) = delete;
  TemporaryGuard& operator=(const TemporaryGuard&) = delete;

 private:
  struct sigaction previous_[std::size(kInterrupting)]{};
  bool finished_ = false;
};

// Encodes the image into an open file; the reason when that fails.
std::optional<std::string> Encode(std::FILE* file, const std::vector<png_byte>& rgb, int width,
                                  int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  errno = 0;
  const bool written = png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr) != 0;
  const int writeError = errno;
  const std::string libraryMessage = image.message;
  png_image_free(&image);
  if (!written) return writeError != 0 ? std::strerror(writeError) : libraryMessage;
  if (std::fflush(file) != 0) return std::strerror(errno);
  return std::nullopt;
}

std::string WriteDirect(const std::string& path, const std::vector<png_byte>& rgb, int width,
                        int height) {
  const int descriptor = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return Reason(path, errno);
  std::FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) {
    const int error = errno;
    close(descriptor);
    return Reason(path, error);
  }
  const std::optional<std::string> failure = Encode(file, rgb, width, height);
  const bool closed = std::fclose(file) == 0;
  if (failure) return path + ": " + *failure;
  if (!closed) return Reason(path, errno);
  return {};
}

std::string Replace(const std::string& path, const Target& target, const std::vector<png_byte>& rgb,
                    int width, int height) {
  std::string temporary = DirectoryOf(target.path) + "/." + BaseOf(target.path) + ".XXXXXX";
  // The signals wait from before the file exists until the handlers that remove it are in
  // place: one in between would end the program and leave the file behind.
  sigset_t held, before;
  sigemptyset(&held);
  for (int signal : kInterrupting) sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &before);
  const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor < 0) {
    const int error = errno;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return Reason(path, error);
  }
  TemporaryGuard guard(temporary);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  // As a newly created file would be, or as the file it replaces was.
  mode_t mode = target.mode.value_or(0);
  if (!target.mode) {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(descriptor, mode);
  std::FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) {
    const int error = errno;
    close(descriptor);
    return Reason(path, error);
  }
  std::optional<std::string> failure = Encode(file, rgb, width, height);
  if (!failure && fsync(fileno(file)) != 0) failure = std::strerror(errno);
  if (std::fclose(file) != 0 && !failure) failure = std::strerror(errno);
  if (failure) return path + ": " + *failure;  // the guard removes the temporary file
  if (const int error = guard.Finish(temporary, &target.path); error != 0)
    return Reason(path, error);
  return {};
}

}  // namespace

std::string WritePng(const std::string& path, const std::vector<std::uint32_t>& pixels, int width,
                     int height) {
  const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (width <= 0 || height <= 0 || pixels.size() != count) return "no frame to write";
  const Target target = Resolve(path);
  if (!target.error.empty()) return target.error;
  std::vector<png_byte> rgb(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    rgb[3 * i + 0] = static_cast<png_byte>(pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<png_byte>(pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<png_byte>(pixels[i]);
  }
  return target.direct ? WriteDirect(path, rgb, width, height)
                       : Replace(path, target, rgb, width, height);
}

}  // namespace render_frames
