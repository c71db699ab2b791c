/*
 * Matches a DOS wildcard pattern by comparing base and extension independently, without regard to
 * ASCII case. Both public functions go through MatchSplit and differ only in which dot of the name
 * they pass, the first or the last.
 */
#include "dos/dos_wildcard.h"

namespace gp {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool MatchPart(std::string_view pattern, std::string_view name) {
  std::size_t i = 0;
  for (; i < pattern.size(); ++i) {
    char p = pattern[i];
    if (p == '*') return true;
    if (i < name.size()) {
      if (p != '?' && Upper(p) != Upper(name[i])) return false;
    } else if (p != '?') {
      return false;
    }
  }
  return i >= name.size();
}

void Split(std::string_view s, std::size_t dot, std::string_view& base, std::string_view& ext) {
  base = dot == std::string_view::npos ? s : s.substr(0, dot);
  // No dot and a trailing dot both give an empty extension, so "README" and "README." split alike.
  ext = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
}

// The pattern splits at its first dot, as DOS splits it; the name at `dot`.
bool MatchSplit(std::string_view pattern, std::string_view name, std::size_t dot) {
  std::string_view pb, pe, nb, ne;
  Split(pattern, pattern.find('.'), pb, pe);
  Split(name, dot, nb, ne);
  return MatchPart(pb, nb) && MatchPart(pe, ne);
}

}  // namespace

bool DosWildcardMatch(std::string_view pattern, std::string_view name) {
  return MatchSplit(pattern, name, name.find('.'));
}

bool HostNameWildcardMatch(std::string_view pattern, std::string_view hostName) {
  return MatchSplit(pattern, hostName, hostName.rfind('.'));
}

}  // namespace gp
