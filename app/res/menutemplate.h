// Menu resources in the standard binary menu template form, built from the menu tables: a
// header of two 16-bit words (version, offset) and, for each item, its option word, its id (not
// for a popup) and its zero-terminated UTF-16 text, little-endian; MF_END (0x80) ends a level.
#pragma once

#include "platform/types.h"

#include <QByteArray>
#include <QString>

// The template of menu resource menuId; empty when there is no such menu.
QByteArray MenuTemplate(UINT menuId);
// The template of a menu resource named "#<id>" or "<id>" (names compared without regard to
// case); empty when there is none.
QByteArray FindMenuResource(const QString& name);
