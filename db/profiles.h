// Pieces of the hosts' and workspace records' profile handling shared by their files.
#pragma once

#include "db/qvs_db.h"

#include <string>
#include <string_view>

namespace qvdb {

// Replaces an owned qv_Malloc text with a copy of text; NULL or empty text clears it.
void replaceText(char16_t*& field, const char16_t* text);

// The connection string without its password attributes (PWD, PASSWORD; a {braced} value may
// hold ';'), as it may be written into a profile file.
std::u16string withoutPasswords(const char16_t* connect);

// True for a file name that stays in its folder: not empty, no '/' or '\', not "." or "..".
bool isPlainFileName(std::u16string_view name);

// Creates (replacing) a profile file of the module's own form: the byte-order mark FF FE and
// "[Unicode]" with its terminator in UTF-16LE, 22 bytes. False when it cannot be written.
bool createProfileFile(const char16_t* path);

// The profile file a host function reads or writes: the one given, else the host profile, else "".
const char16_t* profileFileOf(const Host* host, const char16_t* given);

}  // namespace qvdb
