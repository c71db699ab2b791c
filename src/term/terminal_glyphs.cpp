/*
 * Turns a code page 437 character into terminal bytes, and reads the locale's codeset, which is
 * the C locale's until setlocale has run.
 */
#include "term/terminal_glyphs.h"

#include <langinfo.h>

#include <cstring>

#include "dos/cp437.h"

namespace gp {

bool IsUtf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

std::string GlyphBytes(std::uint8_t ch, bool utf8) {
  if (!utf8) return std::string(1, Cp437ToAscii(ch));
  std::string out;
  AppendCp437AsUtf8(out, ch);
  return out;
}

}  // namespace gp
