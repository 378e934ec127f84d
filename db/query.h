// The steps of a statement and the fetch loop, shared by the query functions and the catalogue.
#pragma once

#include "db/connection.h"

#include <cstdint>

namespace qvdb {

// Fetches every row of the record's open result set into a new snapshot kept as the record's
// result (at most limit rows when limit > 0; a stop request ends after the row in hand). Resumes
// a pending fetch. 0, or -1 (errors recorded), -2 pending, -3 no memory, -4 another step pending.
int32_t fetchRows(SQLThreadContext* context, SQLConnection* record, int32_t limit, int32_t growth,
                  int32_t block);

// Ends the record's statement and releases its result (unless a row browser holds it) without
// touching the thread's error list. 0, or -6 when closing the statement failed.
int32_t dropQuery(SQLThreadContext* context, SQLConnection* record);

}  // namespace qvdb
