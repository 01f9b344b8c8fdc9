#include "platform/vcl/forms.h"

#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace vcl {

TApplication* Application = nullptr;

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) owner_->owned_.push_back(this);
}

TComponent::~TComponent() {
  while (!owned_.empty()) {
    TComponent* child = owned_.back();
    owned_.pop_back();
    child->owner_ = nullptr;
    delete child;
  }
  if (owner_) std::erase(owner_->owned_, this);
}

TForm::TForm(TComponent* owner) : TComponent(owner) {}

TForm::~TForm() = default;

void TForm::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (handleCreated_) Application->GetBackend().SetCaption(caption_);
}

// The stored size is the outer size; a classic sizeable frame takes 4 pixels on each side and
// a 19-pixel caption, which leaves the client area.
constexpr int kFrameBorder = 4;
constexpr int kCaptionHeight = 19;

HWND TForm::Handle() {
  if (!handleCreated_) {
    handleCreated_ = Application->GetBackend().CreateMainWindow(
        caption_, Width - 2 * kFrameBorder, Height - 2 * kFrameBorder - kCaptionHeight);
  }
  return handleCreated_ ? Application->GetBackend().Handle() : nullptr;
}

void TForm::Close() {
  if (Application && Application->MainForm() == this) Application->Terminate();
}

TApplicationEvents::TApplicationEvents(TComponent* owner) : TComponent(owner) {
  if (Application) Application->events_.push_back(this);
}

TApplicationEvents::~TApplicationEvents() {
  if (Application) std::erase(Application->events_, this);
}

TApplication::TApplication(std::unique_ptr<Backend> backend)
    : TComponent(nullptr), backend_(std::move(backend)) {
  Application = this;
}

TApplication::~TApplication() {
  DestroyMainForm();
  Application = nullptr;
}

void TApplication::Initialize() {}

void TApplication::AdoptForm(TForm* form) {
  if (!mainForm_) mainForm_ = form;
  if (form->OnCreate) form->OnCreate(form);
}

void TApplication::Terminate() {
  terminated_ = true;
}

// One turn of the loop dispatches every pending event, then runs the idle handlers once. Idle
// handlers that leave `Done` true let the loop sleep until the next event arrives.
void TApplication::Run() {
  if (!mainForm_) return;
  if (mainForm_->Handle()) backend_->ShowMainWindow();
  while (!terminated_) {
    WindowEvent event;
    while (!terminated_ && backend_->PollEvent(event)) Dispatch(event);
    if (terminated_) break;
    if (Idle()) backend_->WaitEvent();
  }
  DestroyMainForm();
}

void TApplication::Dispatch(const WindowEvent& event) {
  switch (event.kind) {
    case WindowEventKind::KeyDown:
      if (mainForm_->OnKeyDown) {
        WORD key = event.key;
        mainForm_->OnKeyDown(mainForm_, key, event.shift);
      }
      break;
    case WindowEventKind::Minimized:
      if (minimized_) break;
      minimized_ = true;
      for (TApplicationEvents* events : std::vector(events_))
        if (events->OnMinimize) events->OnMinimize(events);
      break;
    case WindowEventKind::Restored:
      if (!minimized_) break;
      minimized_ = false;
      for (TApplicationEvents* events : std::vector(events_))
        if (events->OnRestore) events->OnRestore(events);
      break;
    // Where no window manager hands out focus, being shown is as close to activation as it gets.
    case WindowEventKind::FocusGained:
    case WindowEventKind::Shown:
      Activate();
      break;
    case WindowEventKind::CloseRequested:
      mainForm_->Close();
      break;
    case WindowEventKind::Resized:
      break;
  }
}

// The single form stays the application's focused form, so it is activated once only.
void TApplication::Activate() {
  if (mainForm_->activated_) return;
  mainForm_->activated_ = true;
  if (mainForm_->OnActivate) mainForm_->OnActivate(mainForm_);
}

bool TApplication::Idle() {
  bool done = true;
  for (TApplicationEvents* events : std::vector(events_))
    if (events->OnIdle) events->OnIdle(events, done);
  return done;
}

void TApplication::DestroyMainForm() {
  if (!mainForm_) return;
  TForm* form = mainForm_;
  if (form->OnDestroy) form->OnDestroy(form);
  if (form->handleCreated_) backend_->DestroyMainWindow();
  mainForm_ = nullptr;
  delete form;
}

namespace {
// The pattern with its one floating conversion widened to long double ("%6.2f" -> "%6.2Lf"),
// or nothing when it is not a pattern for exactly one floating value: any other conversion, a
// '*' width or precision, a length modifier other than l or L, or a '%' ending the pattern.
// "%%" is literal text and stays as it is.
std::optional<std::string> LongDoublePattern(std::string_view pattern) {
  std::string result;
  result.reserve(pattern.size() + 1);
  bool converted = false;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i++];
    result += c;
    if (c != '%') continue;
    if (i < pattern.size() && pattern[i] == '%') {
      result += pattern[i++];
      continue;
    }
    if (converted) return std::nullopt;
    converted = true;
    const std::size_t flags = pattern.find_first_not_of("-+ #0", i);
    const std::size_t width = pattern.find_first_not_of("0123456789", flags);
    std::size_t precision = width;
    if (precision < pattern.size() && pattern[precision] == '.') {
      precision = pattern.find_first_not_of("0123456789", precision + 1);
    }
    if (precision == std::string_view::npos) return std::nullopt;
    result.append(pattern.substr(i, precision - i));
    i = precision;
    if (pattern[i] == 'l' || pattern[i] == 'L') ++i;
    if (i >= pattern.size() ||
        std::string_view("fFeEgGaA").find(pattern[i]) == std::string_view::npos) {
      return std::nullopt;
    }
    result += 'L';
    result += pattern[i++];
  }
  if (!converted) return std::nullopt;
  return result;
}

locale_t UserNumericLocale() {
  static locale_t locale = [] {
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    return user ? user : newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  }();
  return locale;
}
}  // namespace

std::string FormatFloat(const char* pattern, long double value) {
  if (pattern == nullptr) return {};
  const std::optional<std::string> widened = LongDoublePattern(pattern);
  if (!widened) return {};
  const locale_t previous = uselocale(UserNumericLocale());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // Measured first, so no field width or precision is cut short.
  const int length = std::snprintf(nullptr, 0, widened->c_str(), value);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<std::size_t>(length));
    std::snprintf(text.data(), text.size() + 1, widened->c_str(), value);
  }
#pragma GCC diagnostic pop
  uselocale(previous);
  return text;
}

}  // namespace vcl
