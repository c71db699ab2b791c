#pragma once
// DOS 8.3 names for host entries.
//
// A host name that is a valid 8.3 name once upper-cased keeps it; any other
// gets an alias BASE~XX.EXT computed from the host name alone, so the same
// file keeps the same DOS name whatever else comes and goes in its directory.
// Within one directory every DOS name belongs to exactly one host entry:
//   1. names that upper-case to the same valid 8.3 name: the host name that
//      is already that upper-case name keeps it, else the first in byte order;
//   2. every other entry, in byte order of host names, takes its alias; an
//      alias already taken moves to the next free value (linear probing from
//      the hash), and when all 256 two-digit values of that BASE and EXT are
//      taken, to BAS~XXX.EXT, then BA~XXXX.EXT.
// A native name always wins over an alias, so a new file can only move the
// alias of an entry whose alias it collides with, never a native name.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gp {

// Characters of a DOS name besides A-Z and 0-9 (upper-case form).
bool IsDosNameChar(char c);
// Upper-cases the ASCII letters only.
std::string DosUpper(std::string_view name);
// A valid 8.3 name in either case: 1..8 name characters, optionally a dot
// and 1..3 more; no separators, blanks, wildcards or control characters;
// "." and ".." are not names.
bool IsValidDosName(std::string_view name);

// The hash the aliases are made from (32-bit FNV-1a over the host name's bytes).
std::uint32_t AliasHash(std::string_view hostName);
// The alias with `digits` hex digits (2..4) of value `slot`.
std::string MakeAlias(std::string_view hostName, int digits, std::uint32_t slot);
// The alias a host name gets when nothing collides with it.
std::string PreferredAlias(std::string_view hostName);

// DOS names of all entries of one directory, index for index; an empty
// string for an entry that cannot be given one (only when some 65,000
// aliases share one base). The order of hostNames does not matter.
std::vector<std::string> AssignDosNames(const std::vector<std::string>& hostNames);

// Index of the host entry whose DOS name is dosName (either case), or -1.
// Agrees with AssignDosNames, but does the cheap native test first.
int FindDosName(const std::vector<std::string>& hostNames, std::string_view dosName);

}  // namespace gp
