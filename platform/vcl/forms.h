// A small application framework in the shape the program is written against: an application
// object with an idle-driven message loop, forms with their events, and TApplicationEvents.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/backend.h"
#include "platform/win32/win32_types.h"

namespace vcl {

class TObject {
 public:
  virtual ~TObject() = default;
};

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent* Owner() const { return owner_; }

 private:
  TComponent* owner_;
  std::vector<TComponent*> owned_;  // destroyed with their owner, newest first
};

using TShiftState = unsigned;  // ShiftBits
using TNotifyEvent = std::function<void(TObject* sender)>;
using TKeyEvent = std::function<void(TObject* sender, WORD& key, TShiftState shift)>;
using TIdleEvent = std::function<void(TObject* sender, bool& done)>;

enum TPosition { poDesigned, poDesktopCenter };

class TApplication;

class TForm : public TComponent {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  // The system handle, created on first demand.
  HWND Handle();
  // Asks the form to close; closing the main form ends the message loop.
  void Close();

  TNotifyEvent OnCreate;
  TNotifyEvent OnActivate;
  TKeyEvent OnKeyDown;
  TNotifyEvent OnDestroy;

  // Stored layout: outer size and placement; the client area is derived from the frame.
  int Width = 408;
  int Height = 427;
  TPosition Position = poDesktopCenter;

 private:
  friend class TApplication;
  std::string caption_ = "";
  bool handleCreated_ = false;
  bool activated_ = false;
};

class TApplicationEvents : public TComponent {
 public:
  explicit TApplicationEvents(TComponent* owner);
  ~TApplicationEvents() override;

  TIdleEvent OnIdle;
  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;
};

class TApplication : public TComponent {
 public:
  // Runs over `backend`, which the application owns from now on.
  explicit TApplication(std::unique_ptr<Backend> backend);
  ~TApplication() override;

  void Initialize();

  // Creates a form of type T; the first one created becomes the main form. The form's OnCreate
  // runs before CreateForm returns.
  template <typename T>
  void CreateForm(T*& reference) {
    T* form = new T(this);
    reference = form;
    AdoptForm(form);
  }

  // Shows the main form and dispatches events until it closes, then destroys it.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }

  TForm* MainForm() const { return mainForm_; }
  Backend& GetBackend() { return *backend_; }

 private:
  friend class TForm;
  friend class TApplicationEvents;
  void AdoptForm(TForm* form);
  void Dispatch(const WindowEvent& event);
  void Activate();
  bool Idle();  // returns `Done`
  void DestroyMainForm();

  std::unique_ptr<Backend> backend_;
  TForm* mainForm_ = nullptr;
  std::vector<TApplicationEvents*> events_;
  bool terminated_ = false;
  bool minimized_ = false;
};

// The running application, as the framework's global object.
extern TApplication* Application;

// Formats one number with a printf-style pattern holding exactly one floating conversion
// (f, F, e, E, g, G, a or A, with flags, width and precision as printf takes them, "%%" for a
// percent sign), using the user's locale decimal separator. Any other pattern gives an empty
// text.
std::string FormatFloat(const char* pattern, long double value);

}  // namespace vcl
