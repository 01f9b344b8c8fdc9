#include "platform/win32/x11_message_box.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <bitset>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "platform/win32/box_placement.h"
#endif

namespace win32 {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The look of the platform's classic dialogs: button-face background, black text.
constexpr unsigned long kFaceRgb = 0xF0F0F0;
constexpr unsigned long kTextRgb = 0x000000;
constexpr unsigned long kShadowRgb = 0xA0A0A0;
constexpr int kMargin = 16;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kMinimumWidth = 200;
// Tried in order; the short alias is the fallback when the exact font is not on the server.
constexpr const char* kFontNames[] = {"-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso8859-1",
                                      "fixed"};

// Always yields at least one line, and empty lines are kept so that they take up height: "a\n\nb"
// gives "a", "" and "b", and a trailing newline adds an empty last line.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (true) {
    const std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

// The owner's X window, or 0 when it has none on this display.
Window OwnerWindow(SDL_Window* owner) {
  if (!owner) return 0;
  SDL_SysWMinfo info;
  // SDL reads this version to learn which layout of the structure the caller was built with, so it
  // must be set before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(owner, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

// X errors about a window that has gone (the owner destroyed meanwhile) must not end the
// program, as Xlib's default handler would.
int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

class X11Box {
 public:
  X11Box(Display* display, Window owner) : display_(display), owner_(owner) {}
  ~X11Box() {
    // Create may have stopped partway, so only what it got as far as making is released.
    if (gc_) XFreeGC(display_, gc_);
    if (window_) XDestroyWindow(display_, window_);
    if (font_) XFreeFont(display_, font_);
  }
  X11Box(const X11Box&) = delete;
  X11Box& operator=(const X11Box&) = delete;

  bool Create(const char* text, const char* caption) {
    for (const char* name : kFontNames) {
      font_ = XLoadQueryFont(display_, name);
      if (font_) break;
    }
    if (!font_) return false;
    // The title first, since window managers that leave dialogs undecorated never show it.
    lines_ = SplitLines(text);
    lines_.insert(lines_.begin(), {caption, ""});
    Measure();
    const int screen = DefaultScreen(display_);
    const Window root = RootWindow(display_, screen);
    const BoxOrigin origin =
        PlaceBox(OwnerRect(root), width_, height_, DisplayWidth(display_, screen),
                 DisplayHeight(display_, screen));
    face_ = Pixel(kFaceRgb);
    window_ = XCreateSimpleWindow(display_, root, origin.x, origin.y, static_cast<unsigned>(width_),
                                  static_cast<unsigned>(height_), 0, face_, face_);
    if (!window_) return false;
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    XSetFont(display_, gc_, font_->fid);
    DescribeToWindowManager(caption, origin);
    XSelectInput(display_, window_,
                 ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                     ButtonReleaseMask | StructureNotifyMask | VisibilityChangeMask |
                     FocusChangeMask);
    // The owner's end ends the box (the program then ends as well), and focus given to the owner
    // comes back to the box, however it got there.
    if (owner_) XSelectInput(display_, owner_, StructureNotifyMask | FocusChangeMask);
    // Held keys then repeat as presses alone, so a release is always a real one.
    XkbSetDetectableAutoRepeat(display_, True, nullptr);
    XMapRaised(display_, window_);
    XFlush(display_);
    return true;
  }

  // Handles one event; true once the box is dismissed.
  bool Handle(XEvent& event) {
    switch (event.type) {
      case Expose:
        if (event.xexpose.count == 0) Draw();
        return false;
      case MapNotify:
        // Where no window manager hands out the focus the box takes it, so keys reach it.
        if (event.xmap.window == window_)
          XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        return false;
      case FocusIn:
        if (event.xfocus.window == owner_) KeepFocusFromOwner();
        if (event.xfocus.window == window_ && event.xfocus.detail != NotifyInferior) GainFocus();
        return false;
      case FocusOut:
        if (event.xfocus.window != window_) return false;
        if (event.xfocus.detail != NotifyInferior) focused_ = false;
        KeepFocusFromOwner();
        return false;
      case VisibilityNotify:
        if (event.xvisibility.state != VisibilityUnobscured) KeepAboveOwner();
        return false;
      case KeyPress:
        return FreshPress(event.xkey) && IsDismissKey(XLookupKeysym(&event.xkey, 0));
      case KeyRelease:
        if (!RepeatedAfter(event.xkey)) held_.reset(event.xkey.keycode & 0xFF);
        return false;
      case ButtonRelease:
        return event.xbutton.button == Button1 && OnButton(event.xbutton.x, event.xbutton.y);
      case DestroyNotify:
        // Destroyed by another client, the box or its owner: nothing is left to wait for.
        return event.xdestroywindow.window == window_ || event.xdestroywindow.window == owner_;
      case ClientMessage:
        return static_cast<Atom>(event.xclient.data.l[0]) == Atom_("WM_DELETE_WINDOW");
      default:
        return false;
    }
  }

  // Modal boxes hand the keyboard back: once dismissed, the focus goes to the owner where the
  // box still holds it (or nobody does) and the owner is on screen. Without this, a window
  // manager that only moves the focus with the pointer leaves it on the root, and the owner
  // deaf to keys, until an explicit focus request.
  void ReturnFocus() {
    if (!owner_ || !Viewable(owner_)) return;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    if (focus == window_ || focus == None || focus == PointerRoot ||
        focus == DefaultRootWindow(display_)) {
      XSetInputFocus(display_, owner_, RevertToParent, CurrentTime);
    }
    XSync(display_, False);
  }

 private:
  Atom Atom_(const char* name) { return XInternAtom(display_, name, False); }

  static bool IsDismissKey(KeySym key) {
    return key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space;
  }

  bool Viewable(Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, window, &attributes) &&
           attributes.map_state == IsViewable;
  }

  // Keys already down when the box got the focus were pressed for something else (the box
  // before, the window behind): until they are released, their repeats are no presses here.
  void GainFocus() {
    focused_ = true;
    char keys[32];
    XQueryKeymap(display_, keys);
    held_.reset();
    for (std::size_t code = 0; code < held_.size(); ++code)
      if (keys[code / 8] & (1 << (code % 8))) held_.set(code);
  }

  // A box acts only on a key pressed while it had the focus.
  bool FreshPress(const XKeyEvent& key) const {
    return focused_ && !held_.test(key.keycode & 0xFF);
  }

  // Where the server cannot repeat keys as presses alone, each repeat is a release and a press
  // with the same time: such a release does not end the key's hold.
  bool RepeatedAfter(const XKeyEvent& release) {
    if (XEventsQueued(display_, QueuedAfterReading) == 0) return false;
    XEvent next;
    XPeekEvent(display_, &next);
    return next.type == KeyPress && next.xkey.keycode == release.keycode &&
           next.xkey.time == release.time;
  }

  unsigned long Pixel(unsigned long rgb) {
    XColor colour{};
    // X colours have 16 bits a channel. Multiplying by 257 repeats the byte, so 0xF0 becomes
    // 0xF0F0 and 0xFF reaches the full 0xFFFF.
    colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
    colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
    colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
    colour.flags = DoRed | DoGreen | DoBlue;
    const Colormap map = DefaultColormap(display_, DefaultScreen(display_));
    return XAllocColor(display_, map, &colour) ? colour.pixel : BlackPixel(display_, 0);
  }

  int TextWidth(const std::string& line) const {
    return XTextWidth(font_, line.c_str(), static_cast<int>(line.size()));
  }

  // With a line height of 13, two lines and a widest line of 300, the box is 332 wide and 16 + 26
  // + 16 + 26 + 16 = 100 high, with the button at 126, 58. Text 100 wide would need only 132, so
  // the minimum of 200 applies.
  void Measure() {
    lineHeight_ = font_->ascent + font_->descent;
    int textWidth = 0;
    for (const std::string& line : lines_) textWidth = std::max(textWidth, TextWidth(line));
    width_ = std::max(kMinimumWidth, textWidth + 2 * kMargin);
    const int textHeight = lineHeight_ * static_cast<int>(lines_.size());
    height_ = kMargin + textHeight + kMargin + kButtonHeight + kMargin;
    buttonX_ = (width_ - kButtonWidth) / 2;
    buttonY_ = height_ - kMargin - kButtonHeight;
  }

  // The owner's client area on the screen; empty when there is no owner to go by.
  BoxRect OwnerRect(Window root) {
    XWindowAttributes attributes;
    if (!owner_ || !XGetWindowAttributes(display_, owner_, &attributes)) return {};
    int x = 0, y = 0;
    Window child = 0;
    // The position in the attributes is relative to the parent, which may be a window manager's
    // frame, so the owner's corner is translated to root coordinates instead.
    if (!XTranslateCoordinates(display_, owner_, root, 0, 0, &x, &y, &child)) return {};
    return BoxRect{x, y, attributes.width, attributes.height};
  }

  // The title under both names window managers read: WM_NAME in the encoding the ICCCM asks for
  // (Latin-1 where it fits, compound text otherwise) and _NET_WM_NAME as UTF-8.
  void SetTitle(const char* caption) {
    XTextProperty name{};
    char* list[] = {const_cast<char*>(caption)};
    if (Xutf8TextListToTextProperty(display_, list, 1, XStdICCTextStyle, &name) >= Success) {
      XSetWMName(display_, window_, &name);
      XSetWMIconName(display_, window_, &name);
      XFree(name.value);
    }
    const Atom utf8 = Atom_("UTF8_STRING");
    for (const char* property : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"}) {
      XChangeProperty(display_, window_, Atom_(property), utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(caption),
                      static_cast<int>(std::strlen(caption)));
    }
  }

  void DescribeToWindowManager(const char* caption, BoxOrigin origin) {
    SetTitle(caption);
    if (owner_) XSetTransientForHint(display_, window_, owner_);
    const Atom dialog = Atom_("_NET_WM_WINDOW_TYPE_DIALOG");
    XChangeProperty(display_, window_, Atom_("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);
    if (owner_) {
      const Atom modal = Atom_("_NET_WM_STATE_MODAL");
      XChangeProperty(display_, window_, Atom_("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&modal), 1);
    }
    const long pid = getpid();
    XChangeProperty(display_, window_, Atom_("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    // The position is the program's own choice, and the size is fixed.
    XSizeHints* size = XAllocSizeHints();
    if (size) {
      size->flags = USPosition | USSize | PMinSize | PMaxSize;
      size->x = origin.x;
      size->y = origin.y;
      size->width = size->min_width = size->max_width = width_;
      size->height = size->min_height = size->max_height = height_;
      XSetWMNormalHints(display_, window_, size);
      XFree(size);
    }
    XWMHints* hints = XAllocWMHints();
    if (hints) {
      hints->flags = InputHint | StateHint;
      hints->input = True;
      hints->initial_state = NormalState;
      XSetWMHints(display_, window_, hints);
      XFree(hints);
    }
    Atom close = Atom_("WM_DELETE_WINDOW");
    XSetWMProtocols(display_, window_, &close, 1);
  }

  void Draw() {
    XSetForeground(display_, gc_, Pixel(kTextRgb));
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      // Text is placed by its baseline. With an ascent of 11 and a line height of 13, the second
      // line sits at 16 + 11 + 13 = 40.
      const int baseline = kMargin + font_->ascent + static_cast<int>(i) * lineHeight_;
      XDrawString(display_, window_, gc_, kMargin, baseline, lines_[i].c_str(),
                  static_cast<int>(lines_[i].size()));
    }
    XSetForeground(display_, gc_, Pixel(kShadowRgb));
    // XDrawRectangle covers one pixel more than the size it is given, so the 1 taken off keeps the
    // outline inside the area OnButton accepts.
    XDrawRectangle(display_, window_, gc_, buttonX_, buttonY_, kButtonWidth - 1, kButtonHeight - 1);
    XSetForeground(display_, gc_, Pixel(kTextRgb));
    const std::string label = "OK";
    const int labelX = buttonX_ + (kButtonWidth - TextWidth(label)) / 2;
    // Centres the font's full height: with ascent 11 and descent 2 the baseline is (26 + 9) / 2 =
    // 17 below the button's top, leaving 6 pixels above and 7 below.
    const int labelY = buttonY_ + (kButtonHeight + font_->ascent - font_->descent) / 2;
    XDrawString(display_, window_, gc_, labelX, labelY, label.c_str(),
                static_cast<int>(label.size()));
    XFlush(display_);
  }

  bool OnButton(int x, int y) const {
    return x >= buttonX_ && x < buttonX_ + kButtonWidth && y >= buttonY_ &&
           y < buttonY_ + kButtonHeight;
  }

  // The top-level window (a window manager's frame, or the window itself) holding `window`.
  Window TopLevel(Window window) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    while (XQueryTree(display_, window, &root, &parent, &children, &count)) {
      // Each query allocates a new child list, which is not needed here but must be freed on each
      // step up.
      if (children) XFree(children);
      if (parent == root || parent == 0) return window;
      window = parent;
    }
    return window;
  }

  // The box is modal for its owner: focus that goes to the owner (its own request on being
  // shown, or a click) comes back to the box, so keys reach the box.
  void KeepFocusFromOwner() {
    if (!owner_) return;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    // Only focus on the owner itself is taken back; when it went to some other window, the box
    // leaves it there.
    if (focus == owner_) {
      XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
      XFlush(display_);
    }
  }

  // An owned window stays above its owner: when the owner was raised over the box, the box
  // goes back on top.
  void KeepAboveOwner() {
    if (!owner_) return;
    // Stacking order compares only siblings, and a window manager may have put either window into
    // a frame, so both are traced up to the child of the root first.
    const Window ownerTop = TopLevel(owner_);
    const Window boxTop = TopLevel(window_);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
      return;
    int ownerIndex = -1, boxIndex = -1;  // bottom to top
    for (unsigned i = 0; i < count; ++i) {
      if (children[i] == ownerTop) ownerIndex = static_cast<int>(i);
      if (children[i] == boxTop) boxIndex = static_cast<int>(i);
    }
    if (children) XFree(children);
    // An owner that was not found keeps -1 and never causes a raise. Owner at 5 and box at 3 means
    // the owner is on top, so the box is raised.
    if (ownerIndex > boxIndex) {
      XRaiseWindow(display_, window_);
      XFlush(display_);
    }
  }

  Display* display_;
  Window owner_;
  Window window_ = 0;
  GC gc_ = nullptr;
  XFontStruct* font_ = nullptr;
  unsigned long face_ = 0;
  std::vector<std::string> lines_;  // the title, a blank line, then the text
  bool focused_ = false;
  std::bitset<256> held_;  // key codes down when the focus came
  int lineHeight_ = 0;
  int width_ = 0;
  int height_ = 0;
  int buttonX_ = 0;
  int buttonY_ = 0;
};

// Events first, then a wait on the connection and the wake descriptor together.
BoxOutcome RunBox(Display* display, X11Box& box, int wakeDescriptor) {
  while (true) {
    // Xlib may already hold events it has read from the socket, which poll would not report, so
    // the queue is emptied before each wait.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (box.Handle(event)) return BoxOutcome::Dismissed;
    }
    pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeDescriptor, POLLIN, 0}};
    const nfds_t count = wakeDescriptor >= 0 ? 2 : 1;
    if (poll(waits, count, -1) < 0) {
      // A signal handler that ran during the wait is no reason to end the box; if it wrote to the
      // wake descriptor, the next poll sees that.
      if (errno == EINTR) continue;
      return BoxOutcome::Dismissed;
    }
    // The byte is left unread, since the descriptor belongs to the caller.
    if (count == 2 && waits[1].revents != 0) return BoxOutcome::Woken;
    if (waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return BoxOutcome::Dismissed;
  }
}

bool OnX11() {
  // Null while SDL has no video driver running. Being built with X11 is not enough, as SDL may
  // have picked another driver.
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "x11") == 0;
}

}  // namespace

// A connection of its own: the box's events never mix with the ones SDL is waiting for.
BoxOutcome ShowX11MessageBox(SDL_Window* owner, const char* text, const char* caption,
                             int wakeDescriptor) {
  if (!OnX11()) return BoxOutcome::Unavailable;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return BoxOutcome::Unavailable;
  XErrorHandler previous = XSetErrorHandler(IgnoreXError);
  BoxOutcome outcome = BoxOutcome::Unavailable;
  {
    X11Box box(display, OwnerWindow(owner));
    if (box.Create(text, caption)) outcome = RunBox(display, box, wakeDescriptor);
    if (outcome == BoxOutcome::Dismissed) box.ReturnFocus();
  }
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return outcome;
}

#else

// Same signature as above, so callers need no condition of their own.
BoxOutcome ShowX11MessageBox(SDL_Window*, const char*, const char*, int) {
  return BoxOutcome::Unavailable;
}

#endif

}  // namespace win32
