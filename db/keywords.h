// Ids of the keyword table that the module's own code reads, and the lookup behind
// qv_SQLGetKeyword.
#pragma once

#include <cstdint>

namespace qvdb {

enum : int32_t {
    KW_SELECT = 502,
    KW_FROM = 503,
    KW_WHERE = 504,
    KW_ORDER_BY = 505,
    KW_GROUP_BY = 506,
    KW_IS_NULL = 507,
    KW_IS_NOT_NULL = 508,
    KW_LIKE = 509,
    KW_NOT_LIKE = 510,
    KW_AND = 513,
    KW_IN = 515,
    KW_LIST_OPEN = 521,
    KW_LIST_CLOSE = 522,
    KW_LIST_SEPARATOR = 523,
    KW_EQUAL = 524,
    KW_BETWEEN = 537,
    KW_LESS = 538,
    KW_GREATER = 539,
    KW_LESS_EQUAL = 540,
    KW_GREATER_EQUAL = 541,
    KW_NOT_EQUAL = 542,
    KW_TEXT_OPEN = 544,
    KW_TEXT_CLOSE = 545,
    KW_TEXT_QUOTE = 546,
    KW_IDENTIFIER_QUOTE = 549,
    KW_QUALIFIED = 575,
    KW_VALUE = 583,
    KW_DATE = 588,
    KW_TIME = 589,
    KW_TIMESTAMP = 590,
    KW_WILDCARD = 591,
    KW_QUALIFIER_TABLE = 593,
    KW_QUALIFIER_OWNER_TABLE = 594,
    KW_WHERE_PARAM = 597,
    KW_AND_PARAM = 598,
    KW_WHERE_JOIN = 599,
    KW_AND_JOIN = 600,
    KW_COLUMN_TITLE = 601,
    KW_NOT_IN = 611,
    KW_NOT_BETWEEN = 612,
    KW_GUID = 650,
    KW_ALIAS_REMOVED = 714,
    KW_SELECT_ALL = 878,
    KW_SELECT_ALL_WHERE = 932,
    KW_PARAMETER = 933,
    KW_BRACKETS = 966,
};

// The text of the id (low 16 bits used); "" when the table has none. The text is static.
const char16_t* keyword(int32_t id);

}  // namespace qvdb
