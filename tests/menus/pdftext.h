// Reads back what a PDF written by Qt's printer says: its page count and the text of each page.
// Qt writes every glyph as a two-byte subset id ("<0012> Tj") and maps the ids to characters in a
// ToUnicode map; streams are zlib-compressed.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <string>

namespace pdftext {

struct Stream {
    QByteArray dictionary;  // the stream's dictionary text
    QByteArray data;        // inflated when it was compressed
};

inline QByteArray inflate(const QByteArray& raw)
{
    // qUncompress wants the expected size in front; it grows the buffer when that is too small.
    QByteArray framed(4, '\0');
    const quint32 guess = quint32(raw.size()) * 8 + 1024;
    framed[0] = char((guess >> 24) & 0xFF);
    framed[1] = char((guess >> 16) & 0xFF);
    framed[2] = char((guess >> 8) & 0xFF);
    framed[3] = char(guess & 0xFF);
    framed += raw;
    return qUncompress(framed);
}

inline QList<Stream> streamsOf(const QByteArray& pdf)
{
    QList<Stream> out;
    qsizetype from = 0;
    while (true) {
        const qsizetype start = pdf.indexOf("stream\n", from);
        if (start < 0)
            break;
        const qsizetype end = pdf.indexOf("endstream", start);
        if (end < 0)
            break;
        const qsizetype dictStart = pdf.lastIndexOf("<<", start);
        Stream s;
        s.dictionary = dictStart >= 0 ? pdf.mid(dictStart, start - dictStart) : QByteArray();
        QByteArray raw = pdf.mid(start + 7, end - start - 7);
        if (raw.endsWith('\n'))
            raw.chop(1);
        s.data = s.dictionary.contains("/FlateDecode") ? inflate(raw) : raw;
        out.push_back(s);
        from = end + 9;
    }
    return out;
}

// Glyph id -> character from every ToUnicode map of the file.
inline QHash<uint, QString> glyphMap(const QList<Stream>& streams)
{
    QHash<uint, QString> map;
    static const QRegularExpression range(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(\\[[^\\]]*\\]|<[0-9A-Fa-f]+>)"));
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
    for (const Stream& s : streams) {
        const QString text = QString::fromLatin1(s.data);
        for (const char* section : {"bfrange", "bfchar"}) {
            qsizetype at = 0;
            const QString begin = QStringLiteral("begin") + QLatin1String(section);
            const QString end = QStringLiteral("end") + QLatin1String(section);
            while ((at = text.indexOf(begin, at)) >= 0) {
                const qsizetype stop = text.indexOf(end, at);
                const QString body = text.mid(at + begin.size(), stop - at - begin.size());
                at = stop;
                if (QLatin1String(section) == QLatin1String("bfchar")) {
                    auto it = hex.globalMatch(body);
                    while (it.hasNext()) {
                        const uint glyph = it.next().captured(1).toUInt(nullptr, 16);
                        if (!it.hasNext())
                            break;
                        map.insert(glyph, QString(QChar(char16_t(it.next().captured(1).toUInt(nullptr, 16)))));
                    }
                    continue;
                }
                auto it = range.globalMatch(body);
                while (it.hasNext()) {
                    const auto m = it.next();
                    const uint first = m.captured(1).toUInt(nullptr, 16);
                    const uint last = m.captured(2).toUInt(nullptr, 16);
                    const QString target = m.captured(3);
                    if (target.startsWith(QLatin1Char('['))) {
                        auto values = hex.globalMatch(target);
                        for (uint g = first; g <= last && values.hasNext(); ++g)
                            map.insert(g, QString(QChar(char16_t(values.next().captured(1).toUInt(nullptr, 16)))));
                    } else {
                        const uint base = target.mid(1, target.size() - 2).toUInt(nullptr, 16);
                        for (uint g = first; g <= last; ++g)
                            map.insert(g, QString(QChar(char16_t(base + (g - first)))));
                    }
                }
            }
        }
    }
    return map;
}

struct Document {
    int pageCount = 0;
    QStringList pageTexts;  // glyphs of each page content stream, in drawing order, blanks dropped
};

inline Document read(const QString& path)
{
    Document doc;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return doc;
    const QByteArray pdf = file.readAll();
    static const QRegularExpression pageObject(QStringLiteral("/Type\\s*/Page[^s]"));
    doc.pageCount = int(QString::fromLatin1(pdf).count(pageObject));
    const QList<Stream> streams = streamsOf(pdf);
    const QHash<uint, QString> glyphs = glyphMap(streams);
    static const QRegularExpression shown(QStringLiteral("<([0-9A-Fa-f]{4})>\\s*Tj"));
    for (const Stream& s : streams) {
        // Page contents are the streams without a subtype (images, fonts) and without a font
        // file's lengths; a ToUnicode map is one too, but says so.
        if (s.dictionary.contains("/Subtype") || s.dictionary.contains("/Length1"))
            continue;
        const QString content = QString::fromLatin1(s.data);
        if (content.contains(QLatin1String("begincmap")) || !content.contains(QLatin1String("BT")))
            continue;
        QString text;
        auto it = shown.globalMatch(content);
        while (it.hasNext())
            text += glyphs.value(it.next().captured(1).toUInt(nullptr, 16));
        static const QRegularExpression blank(QStringLiteral("\\s"));
        text.remove(blank);
        doc.pageTexts.push_back(text);
    }
    return doc;
}

}  // namespace pdftext
