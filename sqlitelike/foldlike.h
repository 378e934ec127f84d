// The name of the LIKE extension's library, which the program's and the tests' data sources name
// in their LoadExt attribute (by absolute path, in the program's folder).
#pragma once

namespace foldlike {

inline constexpr char kLibraryName[] = "libversehall_like.so";

}  // namespace foldlike
