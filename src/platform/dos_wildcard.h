#pragma once
// DOS wildcard matching on 8.3 names. The pattern and the name are each
// split at their dot into a name part and an extension part, matched part by
// part without regard to case: '?' matches one character, or nothing at the
// end of its part; '*' matches the rest of its part. "*.*" matches every
// name; "*" (no dot) matches names without an extension only.

#include <string_view>

namespace gp {

bool DosWildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace gp
