// Pieces of the catalogue shared by its list and snapshot functions.
#pragma once

#include <string>
#include <string_view>

namespace qvdb {

// The parts of "qualifier.owner.table".
struct NameParts {
    std::u16string qualifier, owner, table;
};

// Splits from the right: the table after the last '.', the owner after the last remaining '.',
// the qualifier before it; a name without '.' is the table.
NameParts splitName(std::u16string_view name);

}  // namespace qvdb
