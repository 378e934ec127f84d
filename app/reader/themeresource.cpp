// The theme style sheets built into the program, written to the page folders with their
// placeholder colours replaced.
#include "app/reader/cbiblesearchdialog.h"

#include "platform/files.h"

#include <QDir>
#include <QFile>

// Outside any namespace: the initialiser is declared where the macro stands. The sheets live in
// the program's static library; naming the initialiser keeps them linked.
static void InitThemeResources()
{
    Q_INIT_RESOURCE(themes);
}

namespace {

// Replaces every occurrence from the start, continuing after each inserted replacement.
void ReplaceAll(QByteArray& text, const QByteArray& find, const QByteArray& replacement)
{
    if (!find.isEmpty())
        text.replace(find, replacement);
}

}  // namespace

QByteArray CBibleSearchDialog::LoadThemeResource(const QString& name)
{
    InitThemeResources();
    const QDir dir(QStringLiteral(":/rcdata"));
    for (const QString& entry : dir.entryList(QDir::Files)) {
        if (entry.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QFile file(dir.filePath(entry));
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return QByteArray();
}

QByteArray CBibleSearchDialog::ThemeResourceText(const QString& name, const QByteArray& find1,
                                                 const QByteArray& repl1, const QByteArray& find2,
                                                 const QByteArray& repl2)
{
    QByteArray text = LoadThemeResource(name);
    ReplaceAll(text, find1, repl1);
    ReplaceAll(text, find2, repl2);
    return text;
}

void CBibleSearchDialog::WriteThemeResource(const QString& name, const QString& target,
                                            const QByteArray& find1, const QByteArray& repl1,
                                            const QByteArray& find2, const QByteArray& repl2)
{
    const QByteArray text = ThemeResourceText(name, find1, repl1, find2, repl2);
    if (text.isEmpty())
        return;
    platform::replaceFileIfChanged(target.toStdString(),
                                   std::string_view(text.constData(), size_t(text.size())));
}
