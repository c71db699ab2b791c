#pragma once
// DOS wildcard matching on 8.3 names. The pattern and the name are each
// split at their dot into a name part and an extension part, matched part by
// part without regard to case: '?' matches one character, or nothing at the
// end of its part; '*' matches the rest of its part. "*.*" matches every
// name; "*" (no dot) matches names without an extension only.

#include <string_view>

namespace gp {

bool DosWildcardMatch(std::string_view pattern, std::string_view name);

// The same rules on a host name, which may be longer than 8.3 and hold
// several dots: its extension is all that follows the last dot, its base
// all before it. "*.BAK" matches "Long name.bak" and not "notes.bakery",
// whose alias NOTES~20.BAK it does match.
bool HostNameWildcardMatch(std::string_view pattern, std::string_view hostName);

}  // namespace gp
