// The icon named by a view-definition entry's Icon text.
#pragma once

#include <QIcon>
#include <QString>

// The icon file named by iconText (trimmed, backslashes taken as separators), else the part from
// "Icons\" on under the program folder when that file exists. A null icon when neither loads.
QIcon LoadEntryIcon(const QString& iconText);
