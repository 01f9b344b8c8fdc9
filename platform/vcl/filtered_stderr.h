// Keeps known, irrelevant complaints of libraries off the terminal: what a piece of work writes
// on standard error is caught and written out again afterwards, less the lines that name one of
// the given words. Where nothing can be caught the work runs with standard error as it is.
#pragma once

#include <functional>
#include <initializer_list>
#include <string_view>

namespace vcl {

void WithoutStandardErrorLines(std::initializer_list<std::string_view> words,
                               const std::function<void()>& work);

}  // namespace vcl
