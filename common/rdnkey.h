// Reading the parts of an RdnKey record: each lies at the record's address plus its offset in
// 16-bit units.
#pragma once

#include "common/qvs_common.h"

namespace rdnkey {

inline const char16_t* name(const RdnKey* rdn)
{
    return reinterpret_cast<const char16_t*>(rdn) + rdn->nameOffset;
}

inline const char16_t* value(const RdnKey* rdn)
{
    return reinterpret_cast<const char16_t*>(rdn) + rdn->valueOffset;
}

inline const char16_t* key(const RdnKey* rdn)
{
    return reinterpret_cast<const char16_t*>(rdn) + rdn->keyOffset;
}

}  // namespace rdnkey
