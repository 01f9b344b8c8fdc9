/*
 * One atomic counter holds the total across threads; relaxed order is enough because no other data
 * is published through it.
 */
#include "platform/d3d8/live_objects.h"

#include <atomic>

namespace swd3d {
namespace {
std::atomic<std::size_t> liveObjects{0};
}  // namespace

void NoteObjectCreated() {
  liveObjects.fetch_add(1, std::memory_order_relaxed);
}
void NoteObjectDestroyed() {
  liveObjects.fetch_sub(1, std::memory_order_relaxed);
}
std::size_t LiveObjectCount() {
  return liveObjects.load(std::memory_order_relaxed);
}

}  // namespace swd3d
