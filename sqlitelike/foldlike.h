// The name of the LIKE extension's library, which the program's and the tests' data sources name
// in their LoadExt attribute (by absolute path, in the program's folder), and the case folding
// it compares letters with.
#pragma once

namespace foldlike {

inline constexpr char kLibraryName[] = "libversehall_like.so";

// The letter that c compares as: Unicode's simple case folding, one code point for one (so "ß"
// stays "ß"). Code points without a folding, and values that are no code point, are returned
// unchanged.
char32_t FoldCase(char32_t c);

}  // namespace foldlike
