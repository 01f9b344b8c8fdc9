/*
 * Runs one fuzz input through a Session and reports the outcome, including the change in the
 * number of live runtime objects.
 */
#include "tests/fuzz/call_sequence.h"

#include "platform/d3d8/live_objects.h"
#include "tests/fuzz/session.h"

namespace fuzz {

Outcome RunCallSequence(const std::uint8_t* data, std::size_t size) {
  Outcome outcome;
  const std::size_t before = swd3d::LiveObjectCount();
  {
    // This block ends the session, then the reader it was given, before the second count, so
    // objects freed by the session's destructor are not counted as left.
    ByteReader in(data, size);
    Session session(in, outcome);
    session.Run();
  }
  // Signed operands let the difference go negative: 5 before and 3 after gives -2.
  outcome.objectsLeft = static_cast<long>(swd3d::LiveObjectCount()) - static_cast<long>(before);
  return outcome;
}

std::string Describe(const Outcome& outcome) {
  std::string text = std::to_string(outcome.calls) + " calls, " +
                     std::to_string(outcome.drawsAccepted) + " draws, " +
                     std::to_string(outcome.presentsAccepted) + " presents (" +
                     std::to_string(outcome.framesWithPicture) + " with a picture), " +
                     std::to_string(outcome.locksAccepted) + " locks accepted; " +
                     std::to_string(outcome.objectsLeft) + " runtime objects left\n";
  for (const std::string& violation : outcome.violations) text += violation + "\n";
  return text;
}

}  // namespace fuzz
