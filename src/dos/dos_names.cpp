#include "dos/dos_names.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <unordered_set>

namespace gp {
namespace {

bool IsNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return IsDosNameChar(c);
}

bool IsNamePart(std::string_view part, std::size_t maxLength) {
  if (part.empty() || part.size() > maxLength) return false;
  for (char c : part) {
    char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (!IsNameChar(u)) return false;
  }
  return true;
}

// The DOS characters of part, upper-cased, at most maxLength of them.
std::string Squeeze(std::string_view part, std::size_t maxLength) {
  std::string out;
  for (char c : part) {
    if (out.size() == maxLength) break;
    char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (IsNameChar(u)) out.push_back(u);
  }
  return out;
}

template <typename Hash>
Hash Fnv1a(std::string_view bytes, Hash basis, Hash prime) {
  Hash h = basis;
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= prime;
  }
  return h;
}

// Byte order of host names, as indexes into hostNames.
std::vector<std::size_t> ByteOrder(const std::vector<std::string>& hostNames) {
  std::vector<std::size_t> order(hostNames.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  if (std::is_sorted(hostNames.begin(), hostNames.end())) return order;  // as listings come
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return hostNames[a] < hostNames[b]; });
  return order;
}

}  // namespace

bool IsDosNameChar(char c) {
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '-':
    case '@':
    case '^':
    case '_':
    case '`':
    case '{':
    case '}':
    case '~':
      return true;
    default:
      return false;
  }
}

std::string DosUpper(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string_view HostNameBeside(std::string_view dosName, std::string_view hostName) {
  if (hostName.size() == dosName.size() && DosUpper(hostName) == dosName) return {};
  return hostName;
}

bool IsValidDosName(std::string_view name) {
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return IsNamePart(name, 8);
  return IsNamePart(name.substr(0, dot), 8) && IsNamePart(name.substr(dot + 1), 3);
}

bool IsExactDosName(std::string_view hostName) {
  return IsValidDosName(hostName) &&
         std::none_of(hostName.begin(), hostName.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

std::uint32_t AliasHash(std::string_view hostName) {
  return Fnv1a<std::uint32_t>(hostName, 2166136261u, 16777619u);
}

std::uint64_t HostNameKey(std::string_view hostName) {
  return Fnv1a<std::uint64_t>(hostName, 14695981039346656037ull, 1099511628211ull);
}

std::string MakeAlias(std::string_view hostName, int digits, std::uint32_t slot) {
  // Leading dots carry no name (".profile" is PROFIL...); the extension is
  // what follows the last dot of the rest.
  std::string_view rest = hostName;
  while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
  std::size_t dot = rest.rfind('.');
  std::string_view basePart = dot == std::string_view::npos ? rest : rest.substr(0, dot);
  std::string_view extPart = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
  std::string base = Squeeze(basePart, static_cast<std::size_t>(7 - digits));
  if (base.empty()) base.push_back('_');
  std::string ext = Squeeze(extPart, 3);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%0*X", digits, static_cast<unsigned>(slot));
  std::string alias = std::move(base);
  alias.push_back('~');
  alias.append(hex);
  if (!ext.empty()) {
    alias.push_back('.');
    alias.append(ext);
  }
  return alias;
}

std::string PreferredAlias(std::string_view hostName) {
  return MakeAlias(hostName, 2, AliasHash(hostName) & 0xFF);
}

std::string FreeAlias(std::string_view hostName, const std::function<bool(const std::string&)>& claim,
                      std::unordered_set<std::string>* fullShapes) {
  const std::uint32_t hash = AliasHash(hostName);
  for (int digits = 2; digits <= 4; ++digits) {
    // Look-alike names share a shape (base, digit count, extension); once
    // every value of a shape is taken, trying them all again for each
    // further name is what made a directory of such names list for minutes.
    std::string shape;
    if (fullShapes != nullptr) {
      shape = MakeAlias(hostName, digits, 0);
      if (fullShapes->count(shape) != 0) continue;
    }
    const std::uint32_t values = 1u << (4 * digits);
    const std::uint32_t start = hash & (values - 1);
    for (std::uint32_t k = 0; k < values; ++k) {
      std::string alias = MakeAlias(hostName, digits, (start + k) & (values - 1));
      if (claim(alias)) return alias;
    }
    if (fullShapes != nullptr) fullShapes->insert(std::move(shape));
  }
  return std::string();
}

std::vector<std::string> AssignDosNames(const std::vector<std::string>& hostNames) {
  return KeepDosNames(hostNames, nullptr);
}

std::vector<std::string> KeepDosNames(const std::vector<std::string>& hostNames,
                                      const std::function<const std::string*(std::size_t)>& previous) {
  // The usual directory of DOS names: every host name is its own upper-case
  // 8.3 name. Host names are unique, so each one owns its name and nothing
  // is left to collide, whatever was given before.
  bool allExact = true;
  for (std::size_t i = 0; i < hostNames.size() && allExact; ++i)
    allExact = IsExactDosName(hostNames[i]);
  if (allExact) return hostNames;
  std::vector<std::string> dos(hostNames.size());
  const std::vector<std::size_t> order = ByteOrder(hostNames);
  std::unordered_set<std::string> taken;
  // Exact names own theirs outright; host names are unique, so no two clash.
  for (std::size_t i : order) {
    if (!IsExactDosName(hostNames[i])) continue;
    dos[i] = hostNames[i];
    taken.insert(dos[i]);
  }
  if (previous) {
    for (std::size_t i : order) {
      if (!dos[i].empty()) continue;
      const std::string* had = previous(i);
      if (had != nullptr && !had->empty() && taken.insert(*had).second) dos[i] = *had;
    }
  }
  // Native names next: the first in byte order of a group (the first one
  // met, as order is sorted) takes the name.
  for (std::size_t i : order) {
    if (!dos[i].empty() || !IsValidDosName(hostNames[i])) continue;
    std::string upper = DosUpper(hostNames[i]);
    if (taken.insert(upper).second) dos[i] = std::move(upper);
  }
  // Names are only ever taken here, never given back, so a shape found
  // full stays full.
  std::unordered_set<std::string> fullShapes;
  for (std::size_t i : order) {
    if (!dos[i].empty()) continue;
    dos[i] = FreeAlias(
        hostNames[i], [&](const std::string& alias) { return taken.insert(alias).second; },
        &fullShapes);
  }
  return dos;
}

int FindDosName(const std::vector<std::string>& hostNames, std::string_view dosName) {
  std::string want = DosUpper(dosName);
  if (!IsValidDosName(want)) return -1;
  int native = -1;
  for (std::size_t i = 0; i < hostNames.size(); ++i) {
    const std::string& h = hostNames[i];
    if (h.size() != want.size() || DosUpper(h) != want) continue;
    if (h == want) return static_cast<int>(i);
    if (native < 0 || h < hostNames[static_cast<std::size_t>(native)]) native = static_cast<int>(i);
  }
  if (native >= 0) return native;
  if (want.find('~') == std::string::npos) return -1;  // no alias has no tilde
  std::vector<std::string> dos = AssignDosNames(hostNames);
  for (std::size_t i = 0; i < dos.size(); ++i) {
    if (dos[i] == want) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace gp
