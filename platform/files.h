// Files: replacing by rename, temporary files, and the folder of the program.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes the bytes to a temporary file in the target's folder, flushes it and renames it over the
// target, so a failure leaves the old file whole. Returns false with a reason in *error.
bool replaceFile(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Creates a new empty file named prefix + unique part + suffix in the folder; returns its path,
// or an empty string on failure.
std::string makeTempFile(const std::string& folder, const std::string& prefix,
                         const std::string& suffix = ".tmp");

// "The folder of the program": $VERSEHALL_HOME when set, else the executable's folder; always
// ends with '/'.
std::string programFolder();

// Reads a whole file; false when it cannot be read (errno then says why, ENOENT for a missing
// file).
bool readFile(const std::string& path, std::string& bytes);

}  // namespace platform
