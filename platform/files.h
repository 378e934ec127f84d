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

// True when a file can be made in the folder (probed by making one: the mode bits alone do not
// tell for root, read-only mounts or access lists).
bool folderAcceptsFiles(const std::string& folder);

// The per-user copy of the runtime tree: $XDG_DATA_HOME/Versehall/ (~/.local/share/Versehall/
// without it); ends with '/'; empty without either variable.
std::string userTreeFolder();

// Copies every sub-folder of the program folder except "Database" (the databases are read in
// place) into target, file by file where the target's file is missing or older than the
// installed one; a file the program wrote later in the copy is newer and stays. false with a
// reason in *error when a folder or file cannot be made.
bool refreshUserTree(const std::string& program, const std::string& target,
                     std::string* error = nullptr);

// The folder the program writes its runtime files into (settings, the built-in tree, theme files,
// pages, exports): the program folder when it accepts files, else the per-user copy, made or
// refreshed by this call. Falls back to the program folder when no copy can be made. Ends with '/'.
std::string workingFolder();

// Reads a whole file; false when it cannot be read (errno then says why, ENOENT for a missing
// file).
bool readFile(const std::string& path, std::string& bytes);

}  // namespace platform
