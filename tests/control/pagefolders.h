// Points the application's page folders into a program folder, as the start-up does.
#pragma once

#include "app/reader/cqvsbrowserapp.h"

#include <QString>

// Each folder is the program path plus a relative name with a trailing slash, so the program path
// must itself end with '/'. Callers pass "/opt/vh/" or a temporary folder with '/' appended.
inline void SetPageFolders(const QString& program)
{
    theApp.m_strProgramFolder = program;
    theApp.m_strYlnFolder = program + QStringLiteral("yln/");
    theApp.m_strZemFolder = program + QStringLiteral("zem/");
    theApp.m_strWxdbFolder = program + QStringLiteral("wxdb/");
    theApp.m_strYlnAudioFolder = program + QStringLiteral("yln/audio/");
    theApp.m_strZemAudioFolder = program + QStringLiteral("zem/audio/");
    theApp.m_strWxdbAudioFolder = program + QStringLiteral("wxdb/audio/");
    theApp.m_strBooksFolder = program + QStringLiteral("books/");
    theApp.m_strZemViewFile = program + QStringLiteral("config/zem.vdf");
}
