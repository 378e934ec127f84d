// The program's string table: texts looked up by number. An id the table lacks gives an empty text,
// and callers go on with it.
#pragma once

#include "platform/types.h"

#include <QString>

// The table's text for the id, or nullptr when the table has none. The text is static.
const char16_t* FindResString(UINT id);

// Loads the string of the id into out, cut to 509 characters as the system's 510-character buffer
// holds it; returns its length, or 0 with out emptied when the id is absent.
int LoadResString(UINT id, QString& out);

// The same text as a value: empty when the id is absent.
QString ResText(UINT id);

// A string resource's format with the argument put in place of its first "%s" ("%%" gives "%").
// Only text is ever put into the program's formats, so no other conversion is read.
QString FormatResString(const QString& format, const QString& argument);
