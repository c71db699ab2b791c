/*
 * Reads keys in a loop, dropping the extended flag, until a nonzero code comes.
 */
#include "menu/raw_key.h"

#include "term/key_source.h"
#include "term/screen.h"
#include "ui/machine.h"

namespace gp {

std::uint8_t ReadRawCode(Machine& m) {
  m.con.Flush();
  for (;;) {
    const PcKey key = m.keys.ReadKey();
    if (key.code != 0) return key.code;
  }
}

}  // namespace gp
