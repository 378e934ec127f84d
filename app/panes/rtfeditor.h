// The document editor: plain functions over a QTextEdit that stand where the rich edit control's
// messages stood. Lengths are twips (1/1440 inch) inside the editor, points or pixels at its edges.
// Every function accepts a null editor and then returns its neutral value (0, FALSE, empty).
// Rich text files are read and written by our own RTF code (richedit_rtfread/rtfwrite.cpp).
#pragma once

#include "platform/types.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <utility>

class QIODevice;
class QPaintDevice;
class QPainter;
class QRect;
class QTextDocument;
class QTextEdit;
class QWidget;

// ---- Character and paragraph records ----

// Mask bits (which fields are valid; for a read, which are the same over the whole selection).
enum : DWORD {
    CFM_BOLD = 0x00000001,
    CFM_ITALIC = 0x00000002,
    CFM_UNDERLINE = 0x00000004,
    CFM_STRIKEOUT = 0x00000008,
    CFM_PROTECTED = 0x00000010,
    CFM_OFFSET = 0x10000000,
    CFM_CHARSET = 0x08000000,
    CFM_FACE = 0x20000000,
    CFM_COLOR = 0x40000000,
    CFM_SIZE = 0x80000000,
    CFM_EFFECTS = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_COLOR,
    CFM_ALL = CFM_EFFECTS | CFM_SIZE | CFM_FACE | CFM_OFFSET | CFM_CHARSET,
};
// Effect bits.
enum : DWORD {
    CFE_BOLD = 0x0001,
    CFE_ITALIC = 0x0002,
    CFE_UNDERLINE = 0x0004,
    CFE_STRIKEOUT = 0x0008,
    CFE_PROTECTED = 0x0010,
    CFE_AUTOCOLOR = 0x40000000,  // the text colour follows the window-text colour
};
enum : DWORD {
    PFM_STARTINDENT = 0x00000001,
    PFM_RIGHTINDENT = 0x00000002,
    PFM_OFFSET = 0x00000004,
    PFM_ALIGNMENT = 0x00000008,
    PFM_TABSTOPS = 0x00000010,
    PFM_NUMBERING = 0x00000020,
    PFM_ALL = 0x0000003F,
};
enum : WORD { PFA_LEFT = 1, PFA_RIGHT = 2, PFA_CENTER = 3, PFA_JUSTIFY = 4 };
enum : WORD { PFN_BULLET = 1 };
constexpr int LF_FACESIZE = 32;
constexpr int MAX_TAB_STOPS = 32;

// One character format, in the layout the editor's callers fill.
struct CHARFORMAT {
    UINT cbSize = sizeof(CHARFORMAT);
    DWORD dwMask = 0;         // CFM_* bits that are valid
    DWORD dwEffects = 0;      // CFE_* bits
    LONG yHeight = 0;         // character height, twips
    LONG yOffset = 0;         // baseline offset, twips; > 0 raised (superscript), < 0 lowered
    COLORREF crTextColor = 0; // unused while CFE_AUTOCOLOR is set
    BYTE bCharSet = 0;        // kept as given; the editor itself is Unicode
    BYTE bPitchAndFamily = 0; // kept as given; 0x22 = variable pitch, Swiss
    char16_t szFaceName[LF_FACESIZE] = {};
};

// One paragraph format. Start indent is the first line's indent; offset is the indent of the
// following lines relative to the first (negative: hanging first line).
struct PARAFORMAT {
    UINT cbSize = sizeof(PARAFORMAT);
    DWORD dwMask = 0;       // PFM_* bits that are valid
    WORD wNumbering = 0;    // 0 or PFN_BULLET
    WORD wReserved = 0;
    LONG dxStartIndent = 0; // twips
    LONG dxRightIndent = 0; // twips
    LONG dxOffset = 0;      // twips
    WORD wAlignment = 0;    // PFA_*
    short cTabCount = 0;
    LONG rgxTabs[MAX_TAB_STOPS] = {};  // twips from the left edge (low 24 bits), ascending, with
                                       // the stop's alignment in bits 24..27 (TAB_*)
};
// Alignments of a tab stop, kept in bits 24..27 of its rgxTabs entry.
enum : LONG { TAB_LEFT = 0, TAB_CENTER = 1, TAB_RIGHT = 2, TAB_DECIMAL = 3 };
constexpr LONG TabPosition(LONG tab) { return tab & 0x00FFFFFF; }
constexpr LONG TabAlignment(LONG tab) { return (tab >> 24) & 0x0F; }

// A range of character positions; cpMax -1 means the end of the text.
struct CHARRANGE {
    LONG cpMin = 0;
    LONG cpMax = 0;
};

// ---- Units ----
// The device is a paint device or NULL for the screen; a device resolution below 1 counts as 1.
int TwipsToPixels(QPaintDevice* dc, int twips, BOOL horizontal);
int PixelsToTwips(QPaintDevice* dc, int pixels, BOOL horizontal);
int PointsToPixels(QPaintDevice* dc, int points);
int PixelsToPoints(QPaintDevice* dc, int pixels);
// Points and twips are converted through the device's pixels, not by dividing by 20.
int TwipsToPoints(QPaintDevice* dc, int twips);
int PointsToTwips(QPaintDevice* dc, int points);

// ---- Start and end ----
// Names the editor's three clipboard formats; returns TRUE. Ruler and page-setup start-up belong
// to their own modules and are called by the caller beside this.
BOOL RtfEditorInit();
// Forgets the clipboard formats; safe to run twice.
void RtfEditorTerm();
// Clipboard format of a name: "Rich Text Format", "RichEdit Text and Objects" or "Embedded
// Object" -> its MIME type; empty for another name or before RtfEditorInit.
QString RtfClipboardFormat(const QString& name);

// A new editor widget (a QTextEdit that reads and writes RTF on the clipboard), child of parent,
// in the editor's default format. Parent-owned.
QTextEdit* RtfCreateEditor(QWidget* parent);

// ---- Queries ----
// Fills cf with the selection's character format (the insertion format when it is empty). 0 for
// a null editor or record, else the mask of the valid fields.
DWORD RtfGetSelCharFormat(QTextEdit* edit, CHARFORMAT* cf);
// 2 without editor or when mask is not valid in cf (mixed); for an effect bit 0 when set, 1 when
// not; for CFM_OFFSET with effect +1/0/-1: 0 when the offset is positive/zero/negative, else 1.
int RtfGetEffectState(QTextEdit* edit, const CHARFORMAT* cf, DWORD mask, LONG effect);
// The selection's face (empty when mixed) and size in points (0 when mixed).
void RtfGetSelFont(QTextEdit* edit, QString* face, int* points);
// Fills pf with the selection's paragraph format; returns its mask (0 without editor).
DWORD RtfGetSelParaFormat(QTextEdit* edit, PARAFORMAT* pf);
// Applies the valid fields of pf to the paragraphs of the selection; FALSE without editor.
BOOL RtfSetSelParaFormat(QTextEdit* edit, const PARAFORMAT* pf);
// Applies the valid fields of cf to the selection (to the insertion format when it is empty).
BOOL RtfSetSelCharFormat(QTextEdit* edit, const CHARFORMAT* cf);
// The selection's alignment (PFA_*), 0 when mixed.
WORD RtfGetParaAlignment(QTextEdit* edit);
// Nonzero when the selection is not empty; the range goes to *range when given.
BOOL RtfHasSelection(QTextEdit* edit, CHARRANGE* range);
// Number of characters (paragraph breaks count one each); never negative.
LONG RtfGetTextLength(QTextEdit* edit);
// The whole text in a new zero-filled movable block of length + 1 characters, locked, its address
// in *text. NULL when memory runs out. Free with FreeGlobalPointer(*text).
HGLOBAL RtfGetText(QTextEdit* edit, char16_t** text);
// Unlocks and frees the movable block whose locked address this is; NULL does nothing.
void FreeGlobalPointer(void* p);
BOOL RtfCanPaste(QTextEdit* edit);
// 1 "Rich Text Format", 2 "RichEdit Text and Objects", 3 "Embedded Object": the first the
// clipboard holds; 0 when none.
UINT RtfGetPasteFormat(QTextEdit* edit);
// The paste-special chooser: it offers no format, so the answer is always 0.
UINT RtfChoosePasteFormat(QTextEdit* edit);
BOOL RtfIsReadOnly(QTextEdit* edit);
BOOL RtfIsModified(QTextEdit* edit);
void RtfSetModified(QTextEdit* edit, BOOL modified);
// State flags of a document command: bit 0 disabled, bit 3 checked; 1 without editor.
UINT RtfGetCommandState(QTextEdit* edit, UINT id);

// ---- Changes ----
// Toggles (effect != 0) or clears (effect 0) the effect bits of mask on the selection; with
// CFM_OFFSET, effect +1 superscript / -1 subscript toggles the raised or lowered text, shrinking
// it by 2 points when the offset appears and growing it back when the offset goes.
void RtfSetCharEffects(QTextEdit* edit, DWORD mask, LONG effect);
// Steps the selection's size by delta points, kept within 2..128.
void RtfStepFontSize(QTextEdit* edit, int delta);
// The font dialog for the selection; applies on OK. TRUE when the user chose a font.
BOOL RtfFontDialog(QWidget* owner, QTextEdit* edit);
// The colour popup at the cursor: 17 swatches, the 17th "Auto". A colour equal to background
// changes nothing. Returns the chosen entry (1..17) or 0.
int RtfTextColorPopup(QWidget* owner, QTextEdit* edit, COLORREF background);
// Entry n (1..17) of the colour table: its colour (entry 17 the current window-text colour) and
// its name's string id; FALSE outside 1..17.
BOOL RtfGetColorEntry(int n, COLORREF* color, UINT* nameId);
// Paints the swatch of colour item id (1..17) into rect: the colour in a sunken frame (the
// popup's item icons; the menu draws the names). 0 for an id outside 1..17, else 1.
int RtfColorMenuItem(QPainter* painter, const QRect& rect, int id);
// Face (empty: unchanged) and/or size in points (0: unchanged) for the selection.
void RtfSetSelFont(QTextEdit* edit, const QString& face, int points, BYTE pitchAndFamily);
// The default format of an empty document: 10 points Swiss face, no effects, automatic colour,
// one tab stop at 720 twips; the undo history is emptied.
void RtfResetFormat(QTextEdit* edit);
// Makes the editor editable or read-only; an empty editor that becomes editable gets the default
// format. 1, or 0 without editor.
BOOL RtfSetEditable(QTextEdit* edit, BOOL editable);
// Alignment 1..3 and/or bullet toggle (bullet 1) on the selection's paragraphs; 0 when neither
// is asked or without editor. ruler is not used.
BOOL RtfSetParaAlignment(QTextEdit* edit, QWidget* ruler, WORD alignment, int bullet);
// Start, right and offset indents (twips) and the tab stops (tabCount -1: leave the tabs) on the
// selection's paragraphs. The caller passes the ruler's tab stops.
BOOL RtfSetParaIndents(QTextEdit* edit, LONG start, LONG right, LONG offset, const LONG* tabs,
                       int tabCount);

// ---- Files ----
enum : int { SF_TEXT = 0x0001, SF_RTF = 0x0002 };

struct RtfOleData;

// The stream format of a file name: SF_TEXT when it ends in "TXT" (any case) and is longer than
// that, else SF_RTF.
int RtfStreamFormatOf(const QString& path);
// Replaces the editor's content by the bytes (rich text or plain text). The editor is left as it
// was when the bytes cannot be read; then FALSE and *error (when given) says why.
BOOL RtfStreamIn(QTextEdit* edit, const QByteArray& bytes, int format, QString* error);
// The editor's content as rich text or as UTF-8 plain text.
QByteArray RtfStreamOut(QTextEdit* edit, int format);

// The largest file the editor opens. A document in the editor costs about twelve times its rich
// text in memory and reading takes some 0.2 s a megabyte (a 50 MB file took 10 s and 623 MB, a
// 250 MB one 67 s and 2.8 GB): at 16 MiB a file opens within a few seconds and some 200 MB, which
// keeps the editor usable on an ordinary machine. A larger file is refused, not half read.
constexpr qint64 kRtfMaxFileBytes = qint64(16) << 20;

// Reads a file as the editor opens it: only a regular file, opened and read without waiting (a
// FIFO, a device or a folder is refused at once, and so is a file whose read would wait for data,
// as the kernel's log does), and no more than kRtfMaxFileBytes of it. FALSE with
// *bytes empty and *error (when given) saying why when the file cannot be opened or read or is
// larger than the limit.
BOOL RtfReadFile(const QString& path, QByteArray* bytes, QString* error = nullptr);

// A file as the system knows it, whatever names it goes by: its device and inode.
using RtfFileId = std::pair<quint64, quint64>;
// The files read for one purpose, as one paste reads the files its text names: each file once,
// and all of them together within one budget. Starts empty with the budget of kRtfMaxFileBytes.
struct RtfFileReads {
    struct Read {
        bool ok = false;   // the bytes were read; FALSE: the file was refused
        QByteArray bytes;  // its content when ok
        QString error;     // why it was refused
    };
    std::map<RtfFileId, Read> files;  // every file opened so far
    qint64 left = kRtfMaxFileBytes;   // bytes that further files may still take
};
// Reads a file as RtfReadFile does, but once for all the names that lead to it (links, other
// paths): a file opened before through reads gives the same answer again without being opened.
// A new file is read only within reads->left, which it lessens; a file past it is refused as too
// large. *file (when given) receives the file's identity, or {0, 0} when the name leads to no
// file that opens.
BOOL RtfReadFileOnce(const QString& path, RtfFileReads* reads, QByteArray* bytes,
                     RtfFileId* file = nullptr, QString* error = nullptr);
// Opens a file into the editor. An empty path asks with the open dialog (owner: the editor's
// parent). 1 loaded; 0 nothing chosen or no editor; -1 the file cannot be read or is larger than
// kRtfMaxFileBytes; -2 its content is not readable rich or plain text (the editor keeps its
// document). *error says why (when given). *lastWrite receives the file's modification time when
// given.
int RtfOpenFile(QString& path, QTextEdit* edit, const QString& title, FILETIME* lastWrite,
                RtfOleData* ole, QString* error = nullptr);
// Saves the editor's content; an empty path asks with the save dialog. 1 saved, 0 cancelled or no
// editor, -1 the file cannot be written (an existing file is left whole). Modified flag kept.
int RtfSaveFile(QWidget* owner, QTextEdit* edit, QString& path, const QString& title,
                RtfOleData* ole, QString* error = nullptr);
// The stream callbacks of opening and saving: the cookie is the open file. Read sets *done to 0
// first and leaves it 0 for no file or a failed read; write reports what was written. Both
// return 0.
DWORD RtfStreamRead(QIODevice* cookie, char* buffer, LONG size, LONG* done);
DWORD RtfStreamWrite(QIODevice* cookie, const char* buffer, LONG size, LONG* done);
// Runs the open (open TRUE) or save dialog for rich text files; TRUE with path set when chosen.
BOOL RtfFileDialog(QWidget* owner, QString& path, BOOL open, const QString& title);

// ---- Rich text and plain text codecs (no widget needed) ----
// Reads rich text into doc (cleared first). FALSE with *error when the bytes are not rich text
// or are damaged beyond reading; doc is then empty.
BOOL RtfParse(const QByteArray& bytes, QTextDocument* doc, QString* error);
// Writes the document as rich text (ASCII, non-ASCII characters as \uN escapes).
QByteArray RtfGenerate(const QTextDocument* doc);
// Decodes plain text: UTF-8 (with or without BOM), UTF-16LE/BE with BOM; bytes that are not
// UTF-8 are read as Windows-1252. FALSE only for text that holds NUL characters (binary data).
BOOL RtfDecodePlainText(const QByteArray& bytes, QString* text, QString* error);

// ---- Embedded objects ----
class OleStorage;
class RtfObjectWatch;
struct RtfOleCallback;

// One editor's embedded-object data, in movable global memory (RtfOleDataCreate /
// FreeGlobalPointer after RtfOleRelease).
struct RtfOleData {
    QTextEdit* hwndEdit = nullptr;    // the editor
    QWidget* hwndFrame = nullptr;     // owner of the object dialogs
    DWORD dwReserved = 0;
    DWORD nObjects = 0;               // numbers the child storages; 0 for a new document
    void* pRichEditOle = nullptr;     // the editor's object interface: none on this platform
    OleStorage* pStorage = nullptr;   // root storage; NULL when none
    RtfOleCallback* pCallback = nullptr;
    RtfObjectWatch* pWatch = nullptr;  // copies opened with the desktop's program; NULL before
};

// The callback block: its count and the storage request the editor would make.
struct RtfOleCallback {
    LONG cRef = 0;
    RtfOleData* pData = nullptr;
};

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
constexpr LONG OLEIVERB_OPEN = -2;

// A new data block for the editor with its callback (count 1) and a temporary root storage.
// NULL when memory runs out. Release with RtfOleRelease then FreeGlobalPointer.
RtfOleData* RtfOleDataCreate(QTextEdit* edit, QWidget* frame);
// Insert Object: a file chosen with the open dialog (owned by the frame window) becomes an object
// at the caret, shown as its icon and name; its data stays in the document and a copy goes into
// a new child storage. S_OK inserted, S_FALSE nothing chosen, E_FAIL read-only editor or a file
// that cannot be read or kept (the user is told).
HRESULT RtfInsertObject(RtfOleData* data);
// Opens the object at the selection (or just before the caret) with the verb OLEIVERB_OPEN: its
// copy goes to the desktop's program for its type and is watched from then on, so that what the
// user saves there becomes the object's data (the document is then modified). FALSE when there is
// no object there.
BOOL RtfActivateObject(RtfOleData* data, LONG verb);
// The editor's client site: none on this platform, NULL.
void* RtfGetClientSite(RtfOleData* data);
// Prepares the data for a newly loaded document: empties the editor's text and undo history,
// clears the modified flag, and renews the root storage when objects were numbered.
void RtfOleNewDocument(RtfOleData* data);
// Empties the editor's text, releases the callback and the root storage, resets the counter.
void RtfOleRelease(RtfOleData* data);
// The save hook: takes the saved edits of opened copies into their objects first
// (RtfOleTakeBackEdits).
void RtfOleBeforeSave(RtfOleData* data);
// Looks at the copies of opened objects: an object whose copy was changed takes the copy's bytes
// as its data and the document is marked modified. With quick, only copies whose size or time
// changed are read. TRUE when an object took new bytes.
BOOL RtfOleTakeBackEdits(RtfOleData* data, BOOL quick);
// The callback's storage request: the next "RTFOBJ%ld" child storage; E_FAIL without a root.
HRESULT RtfOleGetNewStorage(RtfOleCallback* callback, OleStorage** storage);
// Callback reference counting; the last release frees the block. Returns the new count.
LONG RtfOleCallbackAddRef(RtfOleCallback* callback);
LONG RtfOleCallbackRelease(RtfOleCallback* callback);

// Storages are folders: the root a folder at name (created; an existing one is kept), or without
// a name a temporary folder deleted on release; a child a sub-folder. NULL on failure.
enum : DWORD { STGM_READWRITE = 0x2, STGM_DELETEONRELEASE = 0x04000000 };
OleStorage* OleCreateRootStorage(const QString& name, DWORD mode);
OleStorage* OleCreateChildStorage(OleStorage* storage, const QString& name);
// Removes every element of the storage; FALSE when one could not be removed.
BOOL OleDestroyAllElements(OleStorage* storage);
// Path of the storage's folder; empty for NULL.
QString OleStoragePath(const OleStorage* storage);
// Releases the storage object (a temporary root is deleted from disk).
void OleReleaseStorage(OleStorage* storage);
// HIMETRIC (0.01 mm) to pixels of the device, or of the screen for NULL.
void HimetricToPixels(QPaintDevice* dc, const SIZE& himetric, SIZE* pixels);
