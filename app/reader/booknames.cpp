// The English names of the 66 books: the search pane's range boxes, the BookTitle column of the
// shipped databases and the tables of contents all use this one list.
#include "app/reader/booknames.h"

namespace booknames {
namespace {

constexpr const char16_t* kNames[kBookCount] = {
    u"Genesis", u"Exodus", u"Leviticus", u"Numbers", u"Deuteronomy", u"Joshua", u"Judges",
    u"Ruth", u"1st Samuel", u"2nd Samuel", u"1st Kings", u"2nd Kings", u"1st Chronicles",
    u"2nd Chronicles", u"Ezra", u"Nehemiah", u"Esther", u"Job", u"Psalms", u"Proverbs",
    u"Ecclesiastes", u"Song of Solomon", u"Isaiah", u"Jeremiah", u"Lamentations", u"Ezekiel",
    u"Daniel", u"Hosea", u"Joel", u"Amos", u"Obadiah", u"Jonah", u"Micah", u"Nahum",
    u"Habakkuk", u"Zephaniah", u"Haggai", u"Zechariah", u"Malachi", u"Matthew", u"Mark",
    u"Luke", u"John", u"Acts", u"Romans", u"1st Corinthians", u"2nd Corinthians", u"Galatians",
    u"Ephesians", u"Philippians", u"Colossians", u"1st Thessalonians", u"2nd Thessalonians",
    u"1st Timothy", u"2nd Timothy", u"Titus", u"Philemon", u"Hebrews", u"James", u"1st Peter",
    u"2nd Peter", u"1st John", u"2nd John", u"3rd John", u"Jude", u"Revelation",
};

}  // namespace

QString BookName(int book)
{
    if (book < 1 || book > kBookCount)
        return QString();
    return QString::fromUtf16(kNames[book - 1]);
}

}  // namespace booknames
