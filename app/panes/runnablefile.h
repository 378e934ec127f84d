// What may be handed to the desktop's program. The desktop runs some files rather than opening
// them: executables, scripts, desktop entries, Java archives, installer and package files. Files
// come out of database fields (saved under names that tell nothing) and out of documents, so they
// are told by their content as well as by their name.
#pragma once

#include <QString>

// True for a file that the desktop would run rather than open, told by its executable mark, its
// name or its content. A file that cannot be read is judged by its name.
bool IsRunnableFile(const QString& path);
