/*
 * Runs the same mixed output through the line filter inside gtest's capture, once with a word that
 * occurs and once with words that don't, and compares the exact text let through.
 */
#include "platform/vcl/filtered_stderr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Written both through stdio and straight to the descriptor, as libraries do.
void Complain() {
  // stderr is unbuffered, so these lines reach the descriptor before the direct write below.
  std::fprintf(stderr, "kept: first\n");
  std::fprintf(stderr, "error: XDG_RUNTIME_DIR is invalid or not set in the environment.\n");
  // One write holds a dropped line between two kept ones, the last without a newline.
  const std::string direct = "kept: second\nwarning: XDG_RUNTIME_DIR again\nkept: last, unended";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, direct.data(), direct.size());
}

TEST(FilteredStandardError, DropsOnlyTheLinesNamingAWord) {
  ::testing::internal::CaptureStderr();
  vcl::WithoutStandardErrorLines({"XDG_RUNTIME_DIR"}, Complain);
  // Shows that standard error works again afterwards and no newline was added.
  std::fprintf(stderr, "|after");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "kept: first\nkept: second\nkept: last, unended|after");
}

TEST(FilteredStandardError, LeavesEverythingElseAsItWas) {
  ::testing::internal::CaptureStderr();
  vcl::WithoutStandardErrorLines({"nowhere", "nothing"}, Complain);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "kept: first\nerror: XDG_RUNTIME_DIR is invalid or not set in the environment.\n"
            "kept: second\nwarning: XDG_RUNTIME_DIR again\nkept: last, unended");
}

}  // namespace
