// The counted-reference behaviour every runtime object shares: the creator's reference is the
// first, AddRef and Release report the new count, and the last Release frees the object.
#pragma once

#include "device/d3d8types.h"
#include "platform/d3d8/live_objects.h"

namespace swd3d {

template <class Interface>
class RefCounted : public Interface {
 public:
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

  ULONG AddRef() final { return ++references_; }

  ULONG Release() final {
    const ULONG remaining = --references_;
    if (remaining == 0) {
      delete this;
      return 0;
    }
    return AfterRelease(remaining);
  }

  ULONG References() const { return references_; }

 protected:
  RefCounted() { NoteObjectCreated(); }
  virtual ~RefCounted() { NoteObjectDestroyed(); }

  // Called when a Release leaves references behind. An object that can sit in a reference cycle
  // frees the cycle here once nothing outside it holds a reference; the result is what Release
  // reports (0 when the object is gone). The object may be freed inside: touch nothing after.
  virtual ULONG AfterRelease(ULONG remaining) { return remaining; }

 private:
  ULONG references_ = 1;
};

}  // namespace swd3d
