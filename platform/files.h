// Files: replacing by rename, temporary files, and the folder of the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Writes the bytes to a temporary file in the target's folder, flushes it and renames it over the
// target, so a failure leaves the old file whole. Returns false with a reason in *error.
bool replaceFile(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// replaceFile, except that a target that already holds exactly these bytes is left as it is (no
// write, no sync). True when the target holds the bytes afterwards.
bool replaceFileIfChanged(const std::string& path, std::string_view bytes,
                          std::string* error = nullptr);

// Replaces many files with one sync: add() writes each new content to a temporary file beside
// its target; commit() makes them all durable at once, renames each over its target and syncs
// each folder once. Every target is then its old or its new file, never a cut one. Temporary files
// that were not committed are removed when the batch ends.
class FileBatch {
public:
    FileBatch() = default;
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;
    ~FileBatch();

    // With a filter, the first add() to a folder removes that folder's stale temporary files
    // whose targets the filter accepts (left by a writer that was killed): removeStaleTempFiles.
    void setStaleTempFilter(bool (*isOurs)(std::string_view base)) { m_isOurs = isOurs; }
    // Writes the bytes to a new temporary file beside path; false with the reason in *error.
    bool add(const std::string& path, std::string_view bytes, std::string* error = nullptr);
    // Syncs the added files, renames them over their targets and syncs their folders. False at
    // the first file that cannot be put in place (its path in *failedPath): the files before it
    // are new, it and the rest keep their old content. The batch is empty afterwards.
    bool commit(std::string* error = nullptr, std::string* failedPath = nullptr);
    // Files added and not yet committed.
    size_t size() const { return m_files.size(); }

private:
    struct Pending {
        std::string path;  // the target
        std::string temp;  // its new content, synced at commit
    };
    std::vector<Pending> m_files;
    std::vector<std::string> m_folders;  // folders of the added files, each once
    bool (*m_isOurs)(std::string_view) = nullptr;  // targets whose stale temporaries go; may be null
    int m_umask = -1;                              // the process's umask, read once; -1 not yet
};

// The temporary file name that replaceFile and FileBatch use for a target named base:
// "." + base + "." + six letters or digits + ".tmp". True when name has that form for some base
// that isOurs accepts.
bool isTempFileOf(const std::string& name, bool (*isOurs)(std::string_view base));
// Removes the temporary files in the folder whose names have the form above for a base that
// isOurs accepts, and nothing else; returns how many were removed.
int removeStaleTempFiles(const std::string& folder, bool (*isOurs)(std::string_view base));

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
// place) into target, file by file, each through a temporary file renamed into place once whole
// (a failed copy removes its temporary file, so no file is ever left cut). A file is copied where
// the target's is missing, older than the installed one, or differs from it in size; a file that
// isProgramFile accepts (its path relative to the tree, such as "zem/css.css") is one the program
// writes itself and is kept whatever its size. false with a reason in *error at the first folder
// or file that cannot be made.
bool refreshUserTree(const std::string& program, const std::string& target,
                     bool (*isProgramFile)(std::string_view relative) = nullptr,
                     std::string* error = nullptr);

// The folder the program writes its runtime files into (settings, the built-in tree, theme files,
// pages, exports): the program folder when it accepts files, else the per-user copy, made or
// refreshed by this call (isProgramFile as for refreshUserTree). Falls back to the program folder
// when no copy can be made, with the reason in *failure (left empty otherwise). Ends with '/'.
std::string workingFolder(bool (*isProgramFile)(std::string_view relative) = nullptr,
                          std::string* failure = nullptr);

// Opens a regular file for reading without waiting on it: the path (links followed) is opened
// non-blocking, so a FIFO without a writer cannot hold the caller, and a FIFO, device, socket or
// folder is refused before a byte is read. The descriptor (close-on-exec, closed by the caller)
// with *size set to the file's length, or -1 with errno set (EISDIR for a folder, EINVAL for
// another kind) and the reason, as the end of a sentence, in *error. The descriptor stays
// non-blocking: a read that would wait for data (a file of the kernel's whose data is still to
// come) fails with EAGAIN, and the caller takes the file as one that cannot be read.
int openRegularFile(const std::string& path, uint64_t* size, std::string* error = nullptr);

// Reads a whole file; false when it cannot be read (errno then says why, ENOENT for a missing
// file).
bool readFile(const std::string& path, std::string& bytes);

}  // namespace platform
