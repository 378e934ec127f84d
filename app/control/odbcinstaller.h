// The program's calls into unixODBC's installer library: adding a user data source and opening
// the data-source administrator. Kept apart from the window code because the installer's headers
// bring their own HWND, BOOL and DWORD.
#pragma once

#include <string>
#include <utility>
#include <vector>

// One attribute of a data source, "key=value".
using DataSourceAttribute = std::pair<std::u16string, std::u16string>;

// The attribute list that the installer takes: each pair as "key=value" ended by a NUL, the whole
// list ended by a second NUL. Built from the parts, so a value may hold any character but NUL.
std::u16string BuildDataSourceAttributes(const std::vector<DataSourceAttribute>& attributes);

// Adds (or replaces) a user data source of the driver; the first attribute must be DSN. The
// installer's own request is tried first; when the driver has no setup routine the data source is
// written into the user's odbc.ini directly. false when neither worked or the list has no DSN.
bool AddUserDataSource(const std::u16string& driver,
                       const std::vector<DataSourceAttribute>& attributes);

// Opens the installer's data-source administrator with the window as owner; its result, false
// when no administrator front end can be loaded.
bool ManageDataSources(void* ownerWindow);
