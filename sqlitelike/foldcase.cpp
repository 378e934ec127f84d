// The case folding of the search. LIKE folds the verse text and the pattern with it, and the
// reader folds a verse and the terms with it to mark what a search found; one function, so the
// two never disagree about a letter.
#include "sqlitelike/foldlike.h"

#include <unicode/uchar.h>

namespace foldlike {

char32_t FoldCase(char32_t c)
{
    if (c > 0x10FFFF)
        return c;
    return char32_t(u_foldCase(UChar32(c), U_FOLD_CASE_DEFAULT));
}

}  // namespace foldlike
