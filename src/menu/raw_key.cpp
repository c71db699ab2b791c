/*
 * Flushes pending output once before waiting, so the user sees what the key answers.
 */
#include "menu/raw_key.h"

#include "platform/key_source.h"
#include "platform/machine.h"
#include "platform/screen.h"

namespace gp {

std::uint8_t ReadRawCode(Machine& m) {
  m.con.Flush();
  for (;;) {
    const PcKey key = m.keys.ReadKey();
    if (key.code != 0) return key.code;
  }
}

}  // namespace gp
