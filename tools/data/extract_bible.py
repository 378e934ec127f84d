#!/usr/bin/env python3
"""Extracts the three shipped translations from Debian's SWORD modules into SQLite databases.

    extract_bible.py build --out DIR [--force] [--diatheke PROGRAM]
        writes DIR/zem.db, DIR/yln.db and DIR/wxdb.db (table Bible), unless they are newer than
        this script and the modules; fails (exit 1) when a translation does not pass its checks.
    extract_bible.py dump --module NAME [--diatheke PROGRAM]
        prints the verses of one module as tab-separated book, chapter, verse and text.

Each module is read in one diatheke run in its raw OSIS form ("internal" output: one verse a
line, "Book c:v: " before the text, headings and psalm titles in front of the key). Headings,
titles, speaker labels, notes and the glossary after Revelation are left out; pilcrows are
dropped and blanks collapsed. Markers of the modules' source format that leak into the text
("\\nd " before a divine name) are taken out, and the typographic single quotes (the apostrophe
and the opening quote) are stored as the keyboard apostrophe, so that what a reader types or
copies from a page finds it; a verse that still holds markup fails the checks.
"""

import argparse
import concurrent.futures
import html
import os
import re
import sqlite3
import subprocess
import sys
import tempfile

SWORD_ROOT = "/usr/share/sword"

# (database file, SWORD module, translation name) in the order the reader numbers them.
TRANSLATIONS = [
    ("yln.db", "engWEB2015eb", "Yolathan"),
    ("zem.db", "engKJV2006eb", "Zemora"),
    ("wxdb.db", "spaRV1909eb", "Wuxandi"),
]

# SWORD's English book names, in canonical order (book 1 to 66).
SWORD_BOOKS = [
    "Genesis", "Exodus", "Leviticus", "Numbers", "Deuteronomy", "Joshua", "Judges", "Ruth",
    "I Samuel", "II Samuel", "I Kings", "II Kings", "I Chronicles", "II Chronicles", "Ezra",
    "Nehemiah", "Esther", "Job", "Psalms", "Proverbs", "Ecclesiastes", "Song of Solomon",
    "Isaiah", "Jeremiah", "Lamentations", "Ezekiel", "Daniel", "Hosea", "Joel", "Amos",
    "Obadiah", "Jonah", "Micah", "Nahum", "Habakkuk", "Zephaniah", "Haggai", "Zechariah",
    "Malachi", "Matthew", "Mark", "Luke", "John", "Acts", "Romans", "I Corinthians",
    "II Corinthians", "Galatians", "Ephesians", "Philippians", "Colossians", "I Thessalonians",
    "II Thessalonians", "I Timothy", "II Timothy", "Titus", "Philemon", "Hebrews", "James",
    "I Peter", "II Peter", "I John", "II John", "III John", "Jude", "Revelation of John",
]

# The reader's English names of the same books (its search pane lists them); BookTitle holds
# these in every translation.
READER_BOOKS = [
    "Genesis", "Exodus", "Leviticus", "Numbers", "Deuteronomy", "Joshua", "Judges", "Ruth",
    "1st Samuel", "2nd Samuel", "1st Kings", "2nd Kings", "1st Chronicles", "2nd Chronicles",
    "Ezra", "Nehemiah", "Esther", "Job", "Psalms", "Proverbs", "Ecclesiastes", "Song of Solomon",
    "Isaiah", "Jeremiah", "Lamentations", "Ezekiel", "Daniel", "Hosea", "Joel", "Amos",
    "Obadiah", "Jonah", "Micah", "Nahum", "Habakkuk", "Zephaniah", "Haggai", "Zechariah",
    "Malachi", "Matthew", "Mark", "Luke", "John", "Acts", "Romans", "1st Corinthians",
    "2nd Corinthians", "Galatians", "Ephesians", "Philippians", "Colossians",
    "1st Thessalonians", "2nd Thessalonians", "1st Timothy", "2nd Timothy", "Titus", "Philemon",
    "Hebrews", "James", "1st Peter", "2nd Peter", "1st John", "2nd John", "3rd John", "Jude",
    "Revelation",
]

BOOK_NUMBER = {name: i + 1 for i, name in enumerate(SWORD_BOOKS)}

# A marker of the modules' source format left in the text: an opening one ("\nd ") with the
# blank that separates it from the word it marks, or a closing one ("\nd*").
SOURCE_MARKER = re.compile(r"\\\+?[A-Za-z]+[0-9]*(?:\*| ?)")
# What no clean verse holds: a backslash, an angle bracket or a brace.
MARKUP_LEFT = re.compile(r"[\\<>{}]")

# What the Zemora text must hold.
ZEMORA_VERSES = 31102
ZEMORA_CHAPTERS = 1189
ZEMORA_FIRST_VERSE = "In the beginning God created the heaven and the earth."

WHOLE_BIBLE_KEY = "Genesis 1:1-Revelation of John 22:21"

# A verse key at the start of a line: "Book c:v: ". Non-canonical books match as well, so that
# their verses end the verse before them and are then left out.
KEY = re.compile(r"[ \t]*((?:I{1,3}V? |IV )?[A-Z][A-Za-z]*(?: [A-Za-z]+)*) (\d+):(\d+): ")
TOKEN = re.compile(r"<[^>]*>|[^<]+")
# Word markup, taken out before the text is read (most of the markup); a word right inside a
# divineName keeps its tag, since that decides the capitals.
WORD_TAGS = re.compile(r"(?<!<divineName>)</?(?:w|transChange)\b[^>]*>")
# Two word elements with nothing between them are two words ("God</w><w>created"); the blank
# between them is missing in some modules.
ADJACENT_WORDS = re.compile(r"</w>(?=<w[\s>])")
TAG_NAME = re.compile(r"</?\s*([A-Za-z]+)")
ATTRIBUTE = re.compile(r'([A-Za-z]+)="([^"]*)"')

# Elements left out with their content.
SKIPPED_ELEMENTS = {"title", "note", "speaker"}
# Milestone sections (sID ... eID) left out with their content.
SKIPPED_SECTIONS = {"glossary", "introduction"}
# The commonest elements, which only mark up words.
INLINE_ELEMENTS = {"w", "transChange", "seg", "divineName", "hi", "name", "foreign"}
# Elements whose edges separate words (poetry lines, line groups, paragraphs, line breaks).
SEPARATING_ELEMENTS = {"l", "lg", "lb", "p", "div", "chapter", "milestone", "item", "list"}


class Verse:
    __slots__ = ("book", "chapter", "verse", "parts", "raw")

    def __init__(self, book, chapter, verse):
        self.book = book
        self.chapter = chapter
        self.verse = verse
        self.parts = []
        self.raw = False  # the module has text after the key (shown or left out)

    def text(self):
        return clean_text("".join(self.parts))


def clean_text(text):
    """The verse as stored: source markers out, pilcrows and runs of blanks made one blank, both
    typographic single quotes (U+2018, U+2019) made the keyboard apostrophe. The closing quote is
    the apostrophe's character, so the pair goes together: the pages show matching quotes, and a
    phrase copied from them is what the search, which takes either quote as the keyboard one,
    looks for."""
    text = SOURCE_MARKER.sub("", text.replace("\u00b6", " "))
    text = text.replace("\u2018", "'").replace("\u2019", "'")
    return " ".join(text.split())


def parse_internal(output):
    """Returns the canonical verses of diatheke's internal output, in output order."""
    verses = []
    current = None  # the verse whose text is being read; None inside a left-out book
    skip = []  # open left-out elements (names) and sections (sIDs)
    # Text directly inside a divineName element is set in capitals, as the printed editions do
    # (its words inside further elements already are).
    divine_text = False
    line_has_text = False  # the line has shown text; a key can only start a line
    key_line = False  # still on the line of the current verse's key
    output = WORD_TAGS.sub("", ADJACENT_WORDS.sub("</w> ", output))
    for token in TOKEN.findall(output):
        if token.startswith("<"):
            name_match = TAG_NAME.match(token)
            if not name_match:
                continue
            name = name_match.group(1)
            closing = token.startswith("</")
            empty = token.endswith("/>")
            divine_text = name == "divineName" and not closing and not empty
            if name in INLINE_ELEMENTS:
                continue
            attrs = dict(ATTRIBUTE.findall(token))
            if skip:
                if name in SKIPPED_ELEMENTS and not empty:
                    if closing and skip[-1] == name:
                        skip.pop()
                    elif not closing:
                        skip.append(name)
                elif attrs.get("eID") and attrs.get("eID") == skip[-1]:
                    skip.pop()
                continue
            if name in SKIPPED_ELEMENTS and not closing and not empty:
                skip.append(name)
            elif attrs.get("type") in SKIPPED_SECTIONS and attrs.get("sID"):
                skip.append(attrs["sID"])
            elif name == "q" and not closing and "marker" in attrs:
                if current is not None:
                    current.parts.append(html.unescape(attrs["marker"]))
            elif name in SEPARATING_ELEMENTS and current is not None:
                current.parts.append(" ")
            continue
        for index, piece in enumerate(html.unescape(token).split("\n")):
            if index > 0:
                line_has_text = False
                key_line = False
                if current is not None and not skip:
                    current.parts.append(" ")
            if not skip and not line_has_text:
                key = KEY.match(piece)
                if key:
                    number = BOOK_NUMBER.get(key.group(1))
                    current = None
                    if number is not None:
                        current = Verse(number, int(key.group(2)), int(key.group(3)))
                        verses.append(current)
                    key_line = True
                    piece = piece[key.end():]
            if piece.strip():
                if current is not None and key_line:
                    current.raw = True
                if not skip:
                    line_has_text = True
            if current is not None and not skip:
                current.parts.append(piece.upper() if divine_text else piece)
    return verses


def read_module(diatheke, module):
    """Returns the canonical verses of a module, read with one diatheke run."""
    process = subprocess.Popen([diatheke, "-b", module, "-f", "internal", "-k", WHOLE_BIBLE_KEY],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = process.communicate()
    if process.returncode != 0:
        raise RuntimeError("diatheke failed for %s (exit %d): %s"
                           % (module, process.returncode, err.decode("utf-8", "replace").strip()))
    text = out.decode("utf-8", "replace")
    # diatheke ends its output with the module name in parentheses.
    text = re.sub(r"\(%s\)\s*$" % re.escape(module), "", text)
    # A key with nothing after it is a slot of the module's verse scheme that its text leaves
    # unused (the words stand in a neighbouring verse); such verses are not taken.
    return [v for v in parse_internal(text) if v.raw]


def check(name, verses):
    """Returns the list of problems of one translation's verses (empty when it passes)."""
    problems = []
    books = {v.book for v in verses}
    missing = [READER_BOOKS[b - 1] for b in range(1, 67) if b not in books]
    if missing:
        problems.append("%s: %d of 66 books found; missing: %s"
                        % (name, len(books), ", ".join(missing)))
    seen = set()
    last_key = (0, 0, 0)
    for v in verses:
        key = (v.book, v.chapter, v.verse)
        label = "%s %d:%d" % (READER_BOOKS[v.book - 1], v.chapter, v.verse)
        if key in seen:
            problems.append("%s: %s appears twice" % (name, label))
        elif key < last_key:
            problems.append("%s: %s is out of order" % (name, label))
        seen.add(key)
        last_key = max(last_key, key)
        text = v.text()
        if not text:
            problems.append("%s: %s is empty" % (name, label))
        leak = MARKUP_LEFT.search(text)
        if leak:
            problems.append('%s: %s holds markup "%s": %s'
                            % (name, label, leak.group(), text))
    if name == "Zemora":
        chapters = {(v.book, v.chapter) for v in verses}
        if len(verses) != ZEMORA_VERSES:
            problems.append("Zemora: %d verses, expected %d" % (len(verses), ZEMORA_VERSES))
        if len(chapters) != ZEMORA_CHAPTERS:
            problems.append("Zemora: %d chapters, expected %d" % (len(chapters), ZEMORA_CHAPTERS))
        first = next((v for v in verses if (v.book, v.chapter, v.verse) == (1, 1, 1)), None)
        if first is None or first.text() != ZEMORA_FIRST_VERSE:
            problems.append('Zemora: Genesis 1:1 reads "%s", expected "%s"'
                            % (first.text() if first else "", ZEMORA_FIRST_VERSE))
    return problems


def write_database(path, rows):
    """Writes the table Bible to a temporary file beside path and renames it over path."""
    folder = os.path.dirname(path) or "."
    fd, temp = tempfile.mkstemp(prefix=".%s." % os.path.basename(path), suffix=".tmp",
                                dir=folder)
    os.close(fd)
    try:
        db = sqlite3.connect(temp)
        db.executescript("""
            CREATE TABLE Bible (
                ID INTEGER PRIMARY KEY,
                Book VARCHAR(2) NOT NULL,
                BookTitle VARCHAR(32) NOT NULL,
                Verse VARCHAR(8) NOT NULL,
                TextData VARCHAR(1024) NOT NULL);
        """)
        db.executemany("INSERT INTO Bible VALUES (?, ?, ?, ?, ?)",
                       ((i + 1, "%02d" % book, READER_BOOKS[book - 1],
                         "%d:%d" % (chapter, verse), text)
                        for i, (book, chapter, verse, text) in enumerate(rows)))
        # No index on Book: the search and the page generator ask for rows in ID order, which a
        # scan of the table gives without sorting, while a Book index tempts the planner into a
        # range search followed by a sort of every hit in a temporary B-tree.
        db.commit()
        db.close()
        os.chmod(temp, 0o644)
        os.replace(temp, path)
    except BaseException:
        os.unlink(temp)
        raise


def module_inputs(module):
    """The files a module's text comes from."""
    inputs = [os.path.join(SWORD_ROOT, "mods.d", module.lower() + ".conf"),
              os.path.join(SWORD_ROOT, "mods.d", module + ".conf")]
    data = os.path.join(SWORD_ROOT, "modules", "texts", "ztext", module)
    if os.path.isdir(data):
        inputs += [os.path.join(data, f) for f in os.listdir(data)]
    return [p for p in inputs if os.path.exists(p)]


def up_to_date(out):
    outputs = [os.path.join(out, db) for db, _, _ in TRANSLATIONS]
    if not all(os.path.exists(p) for p in outputs):
        return False
    inputs = [os.path.abspath(__file__)]
    for _, module, _ in TRANSLATIONS:
        inputs += module_inputs(module)
    newest_input = max(os.path.getmtime(p) for p in inputs)
    return min(os.path.getmtime(p) for p in outputs) > newest_input


def read_and_check(diatheke, module, name):
    """Returns the rows (book, chapter, verse, text) and the problems of one module; runs in a
    worker process."""
    try:
        verses = read_module(diatheke, module)
    except (OSError, RuntimeError) as error:
        return [], ["%s: %s" % (name, error)]
    problems = check(name, verses)
    if problems:
        return [], problems
    return [(v.book, v.chapter, v.verse, v.text()) for v in verses], []


def build(args):
    if not args.force and up_to_date(args.out):
        return 0
    os.makedirs(args.out, exist_ok=True)
    # The three translations are independent; they are read and checked side by side.
    with concurrent.futures.ProcessPoolExecutor(len(TRANSLATIONS)) as pool:
        futures = [pool.submit(read_and_check, args.diatheke, module, name)
                   for _, module, name in TRANSLATIONS]
        outcomes = [f.result() for f in futures]
    results = []
    problems = []
    for (db, _, name), (rows, found) in zip(TRANSLATIONS, outcomes):
        problems += found
        results.append((db, name, rows))
    if problems:
        sys.stderr.write("extract_bible: the Bible data failed its checks:\n")
        for problem in problems[:50]:
            sys.stderr.write("  %s\n" % problem)
        if len(problems) > 50:
            sys.stderr.write("  ... and %d more\n" % (len(problems) - 50))
        return 1
    for db, name, rows in results:
        write_database(os.path.join(args.out, db), rows)
        chapters = len({(book, chapter) for book, chapter, _, _ in rows})
        print("extract_bible: %s: %d verses, %d chapters -> %s"
              % (name, len(rows), chapters, os.path.join(args.out, db)))
    return 0


def dump(args):
    try:
        verses = read_module(args.diatheke, args.module)
    except (OSError, RuntimeError) as error:
        sys.stderr.write("extract_bible: %s\n" % error)
        return 1
    for v in verses:
        sys.stdout.write("%02d\t%d\t%d\t%s\n" % (v.book, v.chapter, v.verse, v.text()))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    b = sub.add_parser("build")
    b.add_argument("--out", required=True)
    b.add_argument("--force", action="store_true")
    b.add_argument("--diatheke", default="diatheke")
    d = sub.add_parser("dump")
    d.add_argument("--module", required=True)
    d.add_argument("--diatheke", default="diatheke")
    args = parser.parse_args()
    return build(args) if args.command == "build" else dump(args)


if __name__ == "__main__":
    sys.exit(main())
