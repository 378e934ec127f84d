// Helpers of the program fonts shared by the application object and the Set Font dialog.
#pragma once

#include <QFont>
#include <QString>

class QWidget;

// The font dialog behind CQvsBrowserApp::PickFont: the chosen font, or false on Cancel. Tests
// replace it; the default shows QFontDialog.
using FontDialogRunner = bool (*)(const QFont& initial, QWidget* parent, QFont& chosen);
FontDialogRunner SetFontDialogRunner(FontDialogRunner runner);

// A program font of face at points (the screen's pixel height) and weight; the face is cut to 31
// characters. Empty (std::nullopt-like: a default QFont with an empty family) when face is empty.
bool MakeProgramFont(const QString& face, int points, int weight, QFont& out);

// The installed family for face: face itself (as the font database spells it) when a family of
// that name is installed, else the family fontconfig matches for it, which is what the program
// draws with. Empty for an empty face.
QString InstalledFace(const QString& face);
