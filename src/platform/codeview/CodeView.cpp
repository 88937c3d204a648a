// CodeView: a Gtk::TextView whose buffer is mirrored line by line in a LineStore. The mirror
// feeds the lexers, the fold ranges, search and undo; colours are applied lazily, only to the
// lines that are about to be painted.
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
// The text view keeps its Pango contexts in its layout; the font options (antialiasing) can
// only be set there.
#define GTK_TEXT_USE_INTERNAL_UNSUPPORTED_API
#include <gtk/gtktextlayout.h>
#include <gdkmm/cursor.h>
#include <gtkmm/textbuffer.h>
#include <gtkmm/textview.h>
#include <pango/pangocairo.h>

#include "platform/codeview/CodeView.h"

#include "platform/base/FileBase.h"
#include "platform/base/ScopeGuard.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/codeview/FoldModel.h"
#include "platform/codeview/LineStates.h"
#include "platform/codeview/LineStore.h"
#include "platform/codeview/UndoStack.h"
#include "platform/widgets/Events.h"

namespace qavi::codeview {

namespace {

// Size of the per-kind tag array, counted up to Variable, since tokenTags is indexed by
// static_cast<int>(kind) of any TokenKind.
constexpr int kTokenKinds = static_cast<int>(TokenKind::Variable) + 1;
// Pixel widths of the gutter's columns from left to right: bookmark boxes, line numbers (at least
// this wide, see UpdateGutterWidth), change bar, separator and fold boxes. GutterWidth adds them,
// 57 pixels in the two-digit case.
constexpr int kMarksWidth = 24;
constexpr int kNumbersMin = 17;
constexpr int kChangeWidth = 4;
constexpr int kSeparatorWidth = 2;
constexpr int kFoldWidth = 10;
// Lines lexed in one idle pass of ScheduleLex, so a long file is lexed in slices between events.
constexpr int kIdleLexLines = 3000;
// Delays in milliseconds: fold ranges are recomputed 300 ms after the last edit, the word under
// the caret is marked 100 ms after the caret last moved.
constexpr int kFoldDelayMs = 300;
constexpr int kWordDelayMs = 100;

// Per-line change bar state: kChangedNow is drawn yellow, kChangedSaved green; SetModified(false)
// turns every kChangedNow into kChangedSaved.
enum LineChange : uint8_t { kUnchanged = 0, kChangedNow = 1, kChangedSaved = 2 };

struct Rgb {
    double r, g, b;
};
// Splits 0xRRGGBB into channels in 0..1: 0x808080 gives 128/255, about 0.502, for each.
Rgb Hex(unsigned v) { return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }

void SetColor(const Cairo::RefPtr<Cairo::Context>& cr, unsigned v) {
    Rgb c = Hex(v);
    cr->set_source_rgb(c.r, c.g, c.b);
}

std::string FontFamily(const Glib::RefPtr<Pango::Context>& ctx) {
    // Chosen once per process and shared by all views; later calls return the cached name and
    // ignore ctx.
    static std::string chosen;
    if (!chosen.empty()) return chosen;
    std::vector<std::string> names;
    for (const auto& f : ctx->list_families()) names.push_back(f->get_name());
    // The first installed family of this list wins; without any of them the generic Monospace name
    // is used.
    for (const char* want : {"Courier New", "Liberation Mono", "DejaVu Sans Mono"}) {
        if (std::find(names.begin(), names.end(), want) != names.end()) return chosen = want;
    }
    return chosen = "Monospace";
}

// Merges the context's current options first, so only antialiasing changes; Pango copies the
// options it is given, so the local object is destroyed afterwards.
void NoAntialias(PangoContext* ctx) {
    if (!ctx) return;
    cairo_font_options_t* o = cairo_font_options_create();
    if (const cairo_font_options_t* cur = pango_cairo_context_get_font_options(ctx)) cairo_font_options_merge(o, cur);
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_NONE);
    pango_cairo_context_set_font_options(ctx, o);
    cairo_font_options_destroy(o);
}

// Characters the buffer would take differently from the editor's lines: NUL it cannot hold,
// U+2029 breaks a buffer line, U+2028 and U+0085 break the line on screen. Each is shown as a
// stand-in glyph that carries a tag of its own, so that no typed character can pass for one.
struct SpecialChar {
    std::string_view real, shown;
};
constexpr std::array<SpecialChar, 4> kSpecials{{
    {std::string_view("\0", 1), "\xE2\x90\x80"},  // U+2400
    {"\xC2\x85", "\xE2\x90\xA4"},                 // U+0085 as U+2424
    {"\xE2\x80\xA8", "\xE2\x86\xB5"},             // U+2028 as U+21B5
    {"\xE2\x80\xA9", "\xC2\xB6"},                 // U+2029 as U+00B6
}};

// Index into kSpecials of the character at s[i], else -1.
int SpecialAt(std::string_view s, size_t i) {
    // Byte k after i, or 0 past the end, so a sequence cut off at the end of s never matches a
    // multi-byte entry.
    const auto b = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
    // Returns the index of the kSpecials entry whose real bytes start at s[i]; a NUL byte is entry
    // 0, the others are matched byte by byte.
    switch (b(0)) {
    case 0x00: return 0;
    case 0xC2: return b(1) == 0x85 ? 1 : -1;
    case 0xE2: return b(1) != 0x80 ? -1 : b(2) == 0xA8 ? 2 : b(2) == 0xA9 ? 3 : -1;
    default: return -1;
    }
}

// Byte length of the UTF-8 sequence starting at s[i] (1 for a stray byte).
size_t SeqLen(std::string_view s, size_t i) {
    // Skips the continuation bytes after s[i]; a lone lead byte or a stray continuation byte gives
    // 1.
    size_t k = i + 1;
    while (k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) ++k;
    return k - i;
}

// Valid UTF-8 apart from NULs, which are kept.
std::string ValidText(std::string_view s) {
    // Without NULs GLib checks the whole string. GLib's validation rejects NUL bytes, so text with
    // them is cut at each NUL and every piece is made valid on its own.
    if (s.find('\0') == std::string_view::npos)
        return g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr) ? std::string(s) : MakeValidUtf8(s);
    std::string out;
    size_t start = 0;
    // The loop runs up to i == size to flush the last piece: for "a\0b" it appends "a", the NUL,
    // then "b".
    for (size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == '\0') {
            out += ValidText(s.substr(start, i - start));
            if (i < s.size()) out += '\0';
            start = i + 1;
        }
    return out;
}

// Text as the buffer holds it: LF breaks only, stand-ins for the special characters.
struct BufferText {
    std::string text;                         // for the buffer
    std::string real;                         // the same with the special characters themselves
    std::vector<std::pair<int, int>> specials;  // character offset in text, index into kSpecials
};

BufferText ToBufferText(std::string_view in) {
    BufferText out;
    // real starts as the validated input and stays so when the text has neither CR nor special
    // characters.
    out.real = ValidText(in);
    const std::string_view s = out.real;
    bool plain = true;
    // Fast path: no CR and no special character means the buffer text and the real text are the
    // same.
    for (size_t i = 0; i < s.size() && plain; ++i) plain = s[i] != '\r' && SpecialAt(s, i) < 0;
    if (plain) {
        out.text = out.real;
        return out;
    }
    std::string real;
    real.reserve(s.size());
    out.text.reserve(s.size());
    // chars counts characters of text as written, so specials holds the character offsets that the
    // buffer's iterators use.
    int chars = 0;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // CR and CR LF each become one LF in both strings and count as one character; a lone LF
        // goes through the plain branch below.
        if (c == '\r') {
            out.text += '\n';
            real += '\n';
            i += i + 1 < s.size() && s[i + 1] == '\n' ? 2 : 1;
            ++chars;
            continue;
        }
        const int k = SpecialAt(s, i);
        if (k >= 0) {
            // For "a\0b" specials gets (1, 0), text holds entry 0's shown glyph at character 1,
            // and real keeps the NUL.
            out.specials.emplace_back(chars, k);
            out.text += kSpecials[static_cast<size_t>(k)].shown;
            real += kSpecials[static_cast<size_t>(k)].real;
            i += kSpecials[static_cast<size_t>(k)].real.size();
            ++chars;
            continue;
        }
        // Only lead bytes start a character; continuation bytes are copied without counting.
        if ((c & 0xC0) != 0x80) ++chars;
        out.text += static_cast<char>(c);
        real += static_cast<char>(c);
        ++i;
    }
    // real now differs from the validated input only in its line breaks, which are all LF.
    out.real = std::move(real);
    return out;
}

// Buffer text back to real text: the characters at the tagged offsets are stand-ins.
std::string Realise(std::string_view s, const std::vector<std::pair<int, int>>& tagged) {
    // Without tags the buffer text is already the real text.
    if (tagged.empty()) return std::string(s);
    std::string out;
    out.reserve(s.size());
    size_t t = 0;
    int ch = 0;
    // ch is the character index of s[i]; t only moves forward, so tagged must be sorted by offset,
    // as TaggedIn returns it.
    for (size_t i = 0; i < s.size(); ++ch) {
        const size_t len = SeqLen(s, i);
        while (t < tagged.size() && tagged[t].first < ch) ++t;
        // A tagged character is replaced by the real bytes of its entry: tag (1, 0) turns
        // character 1 back into a NUL.
        if (t < tagged.size() && tagged[t].first == ch) out += kSpecials[static_cast<size_t>(tagged[t].second)].real;
        else out.append(s.substr(i, len));
        i += len;
    }
    return out;
}

// Moves a byte index back onto a character boundary.
int CharBoundary(const std::string& line, int col) {
    // Clamped into [0, size], then stepped back while it points at a continuation byte, so a
    // column inside a multibyte character lands on that character's first byte.
    col = std::clamp(col, 0, static_cast<int>(line.size()));
    while (col > 0 && col < static_cast<int>(line.size()) && (static_cast<unsigned char>(line[col]) & 0xC0) == 0x80)
        --col;
    return col;
}

}  // namespace

// Whether some line of text (LF-separated) has more than limit bytes.
static bool HasLineLongerThan(std::string_view text, size_t limit) {
    // Lines are measured in bytes without their LF; a line of exactly limit bytes does not count.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (end - start > limit) return true;
        start = end + 1;
    }
    return false;
}

// Each line longer than keep bytes cut at a character boundary, with an ellipsis.
static std::string CutLongLines(std::string_view text, size_t keep) {
    std::string out;
    size_t start = 0;
    // The loop runs while start <= size so that text ending in LF keeps its empty last line and
    // thus its line count; it ends through last.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.size() > keep) {
            // Stepped back to a character boundary so the kept part is valid UTF-8; a blank and an
            // ellipsis follow it.
            size_t cut = keep;
            while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
            out.append(line.substr(0, cut));
            out += " \xE2\x80\xA6";
        } else {
            out.append(line);
        }
        if (last) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

// All state of one view: the GTK view and buffer, the LineStore mirror that the insert and delete
// handlers feed with every buffer edit, per-line lexer states, fold model, undo stack and change
// bars, and the tags and marks drawn from them. Edits reach the mirror only through OnInsertText
// and OnDeleteRange, which run before GTK changes the buffer, so the mirror's lines stay those of
// the buffer; AfterEdit keeps states, folds and changes at the mirror's line count.
struct CodeView::Impl {
    // The owning CodeView, for calls that go through its public methods such as BeginUpdate,
    // FoldLevel and Undo.
    CodeView& self;
    mutable Gtk::TextView view;
    Glib::RefPtr<Gtk::TextBuffer> buffer;
    // The C buffer, for the signal handlers and the places that need raw iterators or stopped
    // emissions.
    GtkTextBuffer* cbuf = nullptr;
    Gtk::Menu menu;

    LineStore store;
    LineStates states;
    FoldModel folds;
    UndoStack undo;
    std::unique_ptr<Lexer> lexer;
    HighlighterKind kind = HighlighterKind::None;
    std::vector<uint8_t> changes;  // LineChange per line

    std::array<Glib::RefPtr<Gtk::TextTag>, kTokenKinds> tokenTags;
    Glib::RefPtr<Gtk::TextTag> foldTag, bracketTag, linkTag;
    std::array<Glib::RefPtr<Gtk::TextMark>, 10> bookmarks;
    Glib::RefPtr<Gtk::TextMark> scrollMark;

    std::array<Glib::RefPtr<Gtk::TextTag>, kSpecials.size()> specialTags;
    bool specialsUsed = false;     // some stand-in was tagged since the text was loaded
    bool applyingSpecial = false;  // only the editor itself tags stand-ins
    // The insert under way through InsertReal: its real text and stand-ins to tag.
    const BufferText* pending = nullptr;
    std::vector<uint8_t> savedChanges;  // change bars as they were at the save point
    bool loading = false;
    // A text with lines too long to lay out: the whole text, while the buffer shows it cut
    // (and takes no edit).
    std::optional<std::string> held;
    bool readOnly = false;  // as the owner set it
    bool replaying = false;  // undo/redo: edits are not recorded
    // Nesting depth of BeginUpdate and EndUpdate; only the outermost EndUpdate emits change and
    // starts the fold timer.
    int updateDepth = 0;
    // Set by an edit inside an update bracket, so the closing EndUpdate emits change once.
    bool changedInUpdate = false;
    // True from a load or any edit until RecomputeFolds runs; every fold query calls
    // EnsureFoldRanges before it reads folds.
    bool foldRangesStale = true;
    // A fold state set before the ranges were computed; applied with them.
    std::optional<std::string> pendingFoldState;
    // Lines [dirtyA, dirtyB] whose hiding tag an edit may have spoilt; dirtyA < 0 when none.
    int dirtyA = -1, dirtyB = -1;
    std::vector<std::pair<int, int>> hidden;  // hidden intervals as applied to the buffer
    bool activeLine = true, specialChars = false, highlightWord = true;
    std::string markedWord;
    int bracketA = -1, bracketB = -1;  // char offsets of the bold bracket pair
    // Character offsets of the Ctrl-hover link tag, -1 when there is none.
    int linkStart = -1, linkEnd = -1;
    // Offsets of the selection last offered as PRIMARY, so an unchanged selection is not offered
    // again.
    int primaryA = -1, primaryB = -1;
    // Whether the text window shows the hand cursor; SetHandCursor calls GDK only on a change.
    bool handCursor = false;
    // Caret line as of the last Sync; a different line redraws the gutter and both active-line
    // rows.
    int lastCaretLine = -1;
    // A line to keep at the top until the view has been drawn at its size (0: none), and the
    // view's height when it was last scrolled there.
    int pendingTop = 0;
    int pendingHeight = -1;
    bool gutterDirty = false;  // the whole gutter to draw again
    int gutterLineA = -1, gutterLineB = -1;  // else the rows of these edited lines
    // Current width of the line-number column; GutterWidth adds the fixed columns to it.
    int gutterNumbers = kNumbersMin;
    // Average digit width in pixels, measured in the constructor from ten zeros.
    int charWidth = 8;

    // Pending idle and timeout callbacks; the destructor disconnects all of them, and WorkPending
    // reports whether any is still connected.
    sigc::connection syncIdle, lexIdle, foldTimer, wordTimer, ctrlIdle;
    bool foldTimerDue = false;  // an edit inside an update bracket wants the fold timer

    sigc::signal<void> change, modifiedChanged, caretMoved, focusIn, contextMenu;
    sigc::signal<void, bool> doubleClick;
    sigc::signal<void, const std::string&> ctrlMouseUp;
    sigc::signal<void, int, int, bool> mouseMove;
    sigc::signal<bool, guint, guint> keyDown;
    sigc::signal<void, guint, guint> keyUp;

    explicit Impl(CodeView& s) : self(s) {}

    // --- positions ---------------------------------------------------------------------------
    TextPos PosOf(const GtkTextIter* it) const {
        // Line and byte index within the line, the same coordinates as the mirror's lines use.
        return {gtk_text_iter_get_line(it), gtk_text_iter_get_line_index(it)};
    }
    Gtk::TextIter IterAt(TextPos p) const {
        // Clamped to the mirror's lines and snapped back onto a character start, so the byte index
        // handed to GTK always lies on the first byte of a character of an existing line.
        p.line = std::clamp(p.line, 0, store.Count() - 1);
        p.col = CharBoundary(store[p.line], p.col);
        return buffer->get_iter_at_line_index(p.line, p.col);
    }
    Gtk::TextIter Caret() const { return buffer->get_insert()->get_iter(); }
    TextPos CaretPos() const {
        auto it = Caret();
        return PosOf(it.gobj());
    }

    // --- edits from the buffer ----------------------------------------------------------------
    static void OnInsertText(GtkTextBuffer* b, GtkTextIter* pos, gchar* text, gint len, gpointer data) {
        auto* d = static_cast<Impl*>(data);
        // While Load sets the text the mirror already holds it; the insert goes through untouched.
        if (d->loading) return;
        // A held text shows cut lines; stopping the emission refuses every insert, whatever its
        // source.
        if (d->held) {
            g_signal_stop_emission_by_name(b, "insert-text");
            return;
        }
        std::string_view t(text, static_cast<size_t>(len));
        std::string_view real = t;
        // The insert comes from InsertReal: the buffer and mirror get the shown glyphs in t, the
        // undo record gets the real text.
        if (d->pending) {
            real = d->pending->real;
        } else {
            bool plain = true;
            for (size_t i = 0; i < t.size() && plain; ++i) plain = t[i] != '\r' && SpecialAt(t, i) < 0;
            if (!plain) {
                // Typed or pasted text with breaks or special characters: inserted as the
                // editor keeps them.
                std::string copy(t);
                // Stopping this emission drops GTK's own insert; InsertReal inserts the converted
                // text instead, which comes back into this handler with pending set.
                g_signal_stop_emission_by_name(b, "insert-text");
                d->InsertReal(pos, copy);
                return;
            }
        }
        // The character offset is read before the insert; replays record no undo and need none.
        int offset = d->replaying ? 0 : gtk_text_iter_get_offset(pos);
        // This handler runs before GTK's default one, so pos still marks where t goes and the
        // mirror takes the insert at the same place.
        EditDelta delta = d->store.Insert(d->PosOf(pos), t);
        // An undo record of an insert: the offset, nothing removed, the real text inserted.
        if (!d->replaying) d->undo.Add({offset, {}, std::string(real)});
        d->AfterEdit(delta);
    }

    // After the insert: stand-in tags belong only to what the editor put in itself.
    static void OnInsertTextAfter(GtkTextBuffer* b, GtkTextIter* end, gchar* text, gint len, gpointer data) {
        auto* d = static_cast<Impl*>(data);
        // Quick exit when no shown glyph was ever tagged and this insert brings none.
        if (d->loading || (!d->specialsUsed && (!d->pending || d->pending->specials.empty()))) return;
        const int endOffset = gtk_text_iter_get_offset(end);
        // end is the end of the insert, so its start lies the inserted text's character count
        // before it.
        const int startOffset = endOffset - static_cast<int>(g_utf8_strlen(text, len));
        GtkTextIter s, e;
        gtk_text_buffer_get_iter_at_offset(b, &s, startOffset);
        gtk_text_buffer_get_iter_at_offset(b, &e, endOffset);
        // Any shown-glyph tag found in the new range is removed from all of it, so the only tags
        // there are those applied below for the editor's own glyphs and typed text cannot pass as
        // a special character.
        for (auto& tag : d->specialTags) {
            GtkTextIter k = s;
            if (gtk_text_iter_has_tag(&k, tag->gobj()) ||
                (gtk_text_iter_forward_to_tag_toggle(&k, tag->gobj()) && gtk_text_iter_compare(&k, &e) < 0))
                gtk_text_buffer_remove_tag(b, tag->gobj(), &s, &e);
        }
        if (d->pending) {
            // applyingSpecial lets these apply-tag emissions pass OnApplyTag.
            const auto tagging = SetForScope(d->applyingSpecial, true);
            for (auto [off, kind] : d->pending->specials) {
                // off is a character offset inside the inserted text, so startOffset + off is the
                // glyph's buffer offset.
                gtk_text_buffer_get_iter_at_offset(b, &s, startOffset + off);
                e = s;
                gtk_text_iter_forward_char(&e);
                gtk_text_buffer_apply_tag(b, d->specialTags[static_cast<size_t>(kind)]->gobj(), &s, &e);
                d->specialsUsed = true;
            }
        }
        // Changing tags invalidates iterators; end is fetched again so GTK's later handlers get a
        // valid end of the insert.
        gtk_text_buffer_get_iter_at_offset(b, end, endOffset);
    }

    static void OnApplyTag(GtkTextBuffer* b, GtkTextTag* tag, GtkTextIter*, GtkTextIter*, gpointer data) {
        auto* d = static_cast<Impl*>(data);
        // Only the editor applies the glyph tags; an apply-tag of one of them from anywhere else
        // is stopped.
        if (d->applyingSpecial) return;
        for (auto& t : d->specialTags)
            if (t->gobj() == tag) g_signal_stop_emission_by_name(b, "apply-tag");
    }

    static void OnDeleteRange(GtkTextBuffer* b, GtkTextIter* start, GtkTextIter* end, gpointer data) {
        auto* d = static_cast<Impl*>(data);
        if (d->loading) return;
        if (d->held) {
            g_signal_stop_emission_by_name(b, "delete-range");
            return;
        }
        TextPos a = d->PosOf(start), e = d->PosOf(end);
        // GTK may hand the iterators over in either order.
        if (e < a) std::swap(a, e);
        if (!d->replaying) {
            // The undo record keeps the real text of the range, read from the mirror before Erase
            // removes it.
            int offset = std::min(gtk_text_iter_get_offset(start), gtk_text_iter_get_offset(end));
            d->undo.Add({offset, d->RealSlice(a, e), {}});
        }
        EditDelta delta = d->store.Erase(a, e);
        d->AfterEdit(delta);
    }

    // Inserts real text at `at` (moved to the end of the insert): breaks become LF, the special
    // characters tagged stand-ins.
    void InsertReal(GtkTextIter* at, std::string_view real) {
        // Empty text inserts nothing, so no handler runs and at does not move.
        BufferText bt = ToBufferText(real);
        if (bt.text.empty()) return;
        // The previous pending is saved and put back, so an insert made from inside another keeps
        // the outer one's data; pending points at the local bt and is only valid during the
        // insert.
        const BufferText* outer = pending;
        pending = &bt;
        // GTK moves at to the end of the insert, which the Gtk::TextIter overload below returns to
        // its callers.
        gtk_text_buffer_insert(cbuf, at, bt.text.data(), static_cast<gint>(bt.text.size()));
        pending = outer;
    }
    Gtk::TextIter InsertReal(Gtk::TextIter at, std::string_view real) {
        InsertReal(at.gobj(), real);
        return at;
    }

    // Offsets (from `from`) and kinds of the tagged stand-ins in [from, to).
    std::vector<std::pair<int, int>> TaggedIn(const Gtk::TextIter& from, const Gtk::TextIter& to) const {
        std::vector<std::pair<int, int>> out;
        // No glyph was ever tagged: nothing to find.
        if (!specialsUsed) return out;
        const int base = from.get_offset(), limit = to.get_offset();
        for (size_t k = 0; k < specialTags.size(); ++k) {
            const auto& tag = specialTags[k];
            Gtk::TextIter it = from;
            // Moves to the first run of this tag at or after from; a tag that never turns on after
            // from yields nothing.
            if (!it.has_tag(tag) && !it.forward_to_tag_toggle(tag)) continue;
            while (it.get_offset() < limit) {
                Gtk::TextIter e = it;
                e.forward_to_tag_toggle(tag);
                // Every character of a tagged run is listed by its offset from from; a run
                // reaching past to is cut at limit.
                for (int o = it.get_offset(), b = std::min(e.get_offset(), limit); o < b; ++o)
                    out.emplace_back(o - base, static_cast<int>(k));
                it = e;
                if (!it.forward_to_tag_toggle(tag)) break;
            }
        }
        // Sorted by offset, as Realise needs, merging the runs of all tags.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Real text of [a, b) of the mirror.
    std::string RealSlice(TextPos a, TextPos b) const {
        // store.Slice returns the buffer form; once glyphs were tagged they are turned back into
        // their real characters.
        std::string s = store.Slice(a, b);
        if (!specialsUsed) return s;
        if (b < a) std::swap(a, b);
        return Realise(s, TaggedIn(IterAt(a), IterAt(b)));
    }
    std::string RealLine(int i) const {
        if (!specialsUsed) return store[i];
        return RealSlice({i, 0}, {i, static_cast<int>(store[i].size())});
    }
    std::string RealText() const {
        // A held text is returned whole, not the cut lines the buffer shows.
        if (held) return *held;
        std::string s = store.Text();
        if (!specialsUsed) return s;
        return Realise(s, TaggedIn(buffer->begin(), buffer->end()));
    }

    static void OnBeginUserAction(GtkTextBuffer*, gpointer data) {
        auto* d = static_cast<Impl*>(data);
        // Each user action's edits become one undo group; loading records nothing.
        if (!d->loading) d->undo.Begin();
    }

    static void OnEndUserAction(GtkTextBuffer*, gpointer data) {
        auto* d = static_cast<Impl*>(data);
        if (d->loading) return;
        d->undo.End();
        // Only the outermost end of a group, for example that of an update bracket, brings the
        // modified flag up to date.
        if (!d->undo.InGroup()) d->SyncModified();
    }

    // Runs after the mirror took an edit that turned lines [line, line + oldCount) into [line,
    // line + newCount): shifts the hidden intervals and the dirty range, updates lexer states,
    // fold model and change bars, and schedules sync, lexing and the fold timer.
    void AfterEdit(const EditDelta& d) {
        // Hidden intervals move with their text unless the edit touches one of them.
        int blockEnd = d.line + d.oldCount;
        int delta = d.newCount - d.oldCount;
        const int lastNew = d.line + d.newCount - 1;
        auto map = [&](int x) { return x >= blockEnd ? x + delta : x >= d.line ? std::min(x, lastNew) : x; };
        if (dirtyA >= 0) {
            dirtyA = map(dirtyA);
            dirtyB = std::max(map(dirtyB), dirtyA);
        }
        for (auto& h : hidden) {
            // An edit that touches an interval or a line next to it may spoil its hiding tag; the
            // span from the line before it to one past its end or the new lines is marked dirty
            // for ApplyFolds.
            if (blockEnd >= h.first - 1 && d.line <= h.second + 1) {
                const int a = std::max(0, std::min(h.first, d.line) - 1);
                const int b = std::max(map(h.second), lastNew) + 1;
                dirtyA = dirtyA < 0 ? a : std::min(dirtyA, a);
                dirtyB = std::max(dirtyB, b);
            }
            // Only intervals starting at or after the block's old end move by delta; the others
            // keep their numbers until ApplyFolds replaces hidden with the model's intervals.
            if (h.first >= blockEnd) {
                h.first += delta;
                h.second += delta;
            }
        }
        states.OnEdit(d);
        folds.OnEdit(d);
        // New lines are marked changed now; SpliceLines keeps changes at the mirror's line count.
        SpliceLines(changes, d, static_cast<uint8_t>(kChangedNow));
        foldRangesStale = true;
        // A change in line count moves every number below, so the whole gutter is drawn again;
        // otherwise only the rows of the edited lines are.
        if (d.oldCount != d.newCount) {
            gutterDirty = true;  // the numbers below move
        } else {
            gutterLineA = gutterLineA < 0 ? d.line : std::min(gutterLineA, d.line);
            gutterLineB = std::max(gutterLineB, d.line + d.newCount - 1);
        }
        if (updateDepth > 0) changedInUpdate = true;
        ScheduleSync();
        ScheduleLex();
        // Inside an update bracket the timer starts once, when the bracket closes.
        if (updateDepth > 0)
            foldTimerDue = true;
        else
            RestartFoldTimer();
    }

    // Restarting cancels the previous timer, so a burst of edits recomputes the folds once, 300 ms
    // after the last one; the callback skips the work while an update bracket is open.
    void RestartFoldTimer() {
        foldTimerDue = false;
        foldTimer.disconnect();
        foldTimer = Glib::signal_timeout().connect(
            GuardedR<bool>(false, [this] {
                if (foldRangesStale && updateDepth == 0) RecomputeFolds();
                return false;
            }),
            kFoldDelayMs);
    }

    void SyncModified() {
        // Modified means away from the undo stack's save point, so undoing back to it clears the
        // flag.
        bool want = !undo.AtSavePoint();
        if (buffer->get_modified() == want) return;
        // Back at the saved text (undo or redo): the change bars are those of that moment.
        if (!want && savedChanges.size() == changes.size()) {
            changes = savedChanges;
            gutterDirty = true;
        }
        buffer->set_modified(want);
    }

    // --- loading -------------------------------------------------------------------------------
    void Load(const std::string& raw) {
        // Replaces the whole text without undo: converts breaks and special characters, fills
        // mirror and buffer, tags the glyphs, and resets every per-text state (undo, change bars,
        // lexer states, folds, bookmarks, bracket and link).
        BufferText bt = ToBufferText(raw);
        held.reset();
        // A line over kLongLineBytes makes the text held: the real text is kept aside and only cut
        // lines reach the buffer.
        if (HasLineLongerThan(bt.text, kLongLineBytes)) {
            // Laid out whole, such a line keeps the program busy for seconds: the view gets
            // each long line's start, the text stays whole and unchanged.
            held = std::move(bt.real);
            // Converted again from the cut text, since the cut lines are what the buffer shows.
            bt = ToBufferText(CutLongLines(*held, kShownLineBytes));
        }
        // A held text stays read-only whatever the owner set; SetReadOnly keeps that rule.
        view.set_editable(!readOnly && !held);
        store.SetText(bt.text);
        // Joining the mirror's own lines makes the buffer hold exactly the lines the mirror holds.
        std::string joined;
        joined.reserve(store.ByteLength());
        for (int i = 0; i < store.Count(); ++i) {
            if (i) joined += '\n';
            joined += store[i];
        }
        {
            // loading keeps the insert and delete handlers from feeding the mirror a text it
            // already holds.
            const auto setting = SetForScope(loading, true);
            buffer->set_text(joined);
        }
        // True only when this text has special characters; until the next load it switches on the
        // slower real-text paths.
        specialsUsed = !bt.specials.empty();
        {
            // Applied under applyingSpecial, else OnApplyTag would stop the tags.
            const auto tagging = SetForScope(applyingSpecial, true);
            for (auto [off, k] : bt.specials) {
                Gtk::TextIter a = buffer->get_iter_at_offset(off), e = a;
                e.forward_char();
                buffer->apply_tag(specialTags[static_cast<size_t>(k)], a, e);
            }
        }
        undo.Clear();
        // Every line starts unchanged, and the saved bars equal the current ones.
        changes.assign(static_cast<size_t>(store.Count()), kUnchanged);
        savedChanges = changes;
        states.Reset(lexer.get(), store.Count());
        folds.Clear();
        hidden.clear();
        foldRangesStale = true;
        pendingFoldState.reset();
        dirtyA = dirtyB = -1;
        // Bookmarks belong to the old text and are dropped.
        for (auto& m : bookmarks) {
            if (m) buffer->delete_mark(m);
            m.reset();
        }
        bracketA = bracketB = linkStart = linkEnd = -1;
        buffer->place_cursor(buffer->begin());
        buffer->set_modified(false);
        UpdateGutterWidth();
        ScheduleLex();
        foldTimer.disconnect();
        // The load starts its own fold timer, which does not wait for an update bracket;
        // SetFoldState tells by this timer being connected that a load has just happened.
        foldTimer = Glib::signal_timeout().connect(
            GuardedR<bool>(false, [this] {
                if (foldRangesStale) RecomputeFolds();
                return false;
            }),
            kFoldDelayMs);
        view.queue_draw();
        change.emit();
    }

    // --- highlighting --------------------------------------------------------------------------
    void SetStyles() {
        // All tags are reset first, so kinds the new highlighter does not style are drawn plain.
        for (auto& t : tokenTags) {
            t->property_foreground_set() = false;
            t->property_weight_set() = false;
            t->property_style_set() = false;
        }
        // A null colour keeps the text colour: Pascal keywords are only bold.
        auto style = [&](TokenKind k, const char* color, bool bold, bool italic = false) {
            auto& t = tokenTags[static_cast<int>(k)];
            if (color) t->property_foreground() = color;
            if (bold) t->property_weight() = Pango::WEIGHT_BOLD;
            if (italic) t->property_style() = Pango::STYLE_ITALIC;
        };
        switch (kind) {
        case HighlighterKind::Pascal:
            style(TokenKind::Directive, "#FF0000", true);
            style(TokenKind::IdeDirective, "#FF0000", false);
            style(TokenKind::Comment, "#0000FF", true);
            style(TokenKind::String, "#0000FF", false);
            style(TokenKind::Number, "#0000FF", false);
            style(TokenKind::Keyword, nullptr, true);
            break;
        case HighlighterKind::Xml:
        case HighlighterKind::Html:
            style(TokenKind::Comment, "#808080", false, true);
            style(TokenKind::Tag, "#000080", true);
            style(TokenKind::AttrName, "#800000", false);
            style(TokenKind::AttrValue, "#0000FF", false);
            style(TokenKind::String, "#0000FF", false);
            style(TokenKind::Entity, "#008080", false);
            style(TokenKind::Keyword, "#000080", true);
            style(TokenKind::Directive, "#800080", false);
            break;
        case HighlighterKind::Ini:
            style(TokenKind::Comment, "#008000", false, true);
            style(TokenKind::Section, "#000080", true);
            style(TokenKind::Key, "#800000", false);
            style(TokenKind::Value, "#0000FF", false);
            style(TokenKind::String, "#0000FF", false);
            style(TokenKind::Number, "#0000FF", false);
            break;
        case HighlighterKind::Batch:
            style(TokenKind::Comment, "#008000", false, true);
            style(TokenKind::Keyword, nullptr, true);
            style(TokenKind::Label, "#800080", true);
            style(TokenKind::Variable, "#008080", false);
            style(TokenKind::String, "#0000FF", false);
            style(TokenKind::Number, "#0000FF", false);
            break;
        case HighlighterKind::None:
            break;
        }
    }

    // Switches the lexer and restyles the tags, drops all lexer states and token tags, recomputes
    // the folds at once and lexes again in idle time.
    void SetHighlighter(HighlighterKind k) {
        kind = k;
        lexer = MakeLexer(k);
        SetStyles();
        states.Reset(lexer.get(), store.Count());
        Gtk::TextIter a = buffer->begin(), b = buffer->end();
        for (auto& t : tokenTags) buffer->remove_tag(t, a, b);
        foldRangesStale = true;
        RecomputeFolds();
        ScheduleLex();
        view.queue_draw();
    }

    void PaintLine(int i) {
        // Marked painted first, so an empty line or a view without lexer is not visited again.
        states.SetPainted(i, true);
        const std::string& line = store[i];
        Gtk::TextIter a = buffer->get_iter_at_line(i), b = a;
        if (!b.ends_line()) b.forward_to_line_end();
        for (auto& t : tokenTags) buffer->remove_tag(t, a, b);
        if (!lexer || line.empty()) return;
        // One token vector is reused for every painted line instead of allocating one per call.
        static thread_local std::vector<Token> tokens;
        tokens.clear();
        lexer->lexLine(line, states.StateAt(i), tokens);
        for (const Token& t : tokens) {
            if (t.kind == TokenKind::Default || t.length == 0) continue;
            // Token bounds are byte offsets; snapped back onto character starts, a token that
            // shrinks to nothing is skipped.
            int s = CharBoundary(line, static_cast<int>(t.start));
            int e = CharBoundary(line, static_cast<int>(t.start + t.length));
            if (e <= s) continue;
            buffer->apply_tag(tokenTags[static_cast<int>(t.kind)], buffer->get_iter_at_line_index(i, s),
                              buffer->get_iter_at_line_index(i, e));
        }
    }

    // First and last buffer line that the text window shows.
    std::pair<int, int> VisibleLines() const {
        // Lines at the top and bottom edge of the visible rectangle; a partly shown line counts.
        Gdk::Rectangle r;
        view.get_visible_rect(r);
        Gtk::TextIter a, b;
        int top = 0;
        view.get_line_at_y(a, r.get_y(), top);
        view.get_line_at_y(b, r.get_y() + r.get_height(), top);
        return {a.get_line(), b.get_line()};
    }

    // Next line at or after `line` that no fold hides.
    int NextShown(int line) const {
        // hidden is sorted by start: the last interval starting at or before line is found, and a
        // line inside it gives the first line after it.
        auto it = std::upper_bound(hidden.begin(), hidden.end(), line,
                                   [](int l, const std::pair<int, int>& h) { return l < h.first; });
        if (it != hidden.begin()) {
            auto p = std::prev(it);
            if (line >= p->first && line <= p->second) return p->second + 1;
        }
        return line;
    }

    void EnsurePainted(int first, int last) {
        if (!lexer) return;
        last = std::min(last, store.Count() - 1);
        // States must reach last before each line can be lexed with its right start state.
        states.LexUpTo(store.Lines(), last);
        // Hidden lines are skipped; a reveal followed by a redraw paints them.
        for (int i = NextShown(first); i <= last; i = NextShown(i + 1))
            if (!states.Painted(i)) PaintLine(i);
    }

    void ScheduleLex() {
        // Only one lexing idle at a time, and none without a lexer.
        if (lexIdle.connected() || !lexer) return;
        lexIdle = Glib::signal_idle().connect(
            GuardedR<bool>(false, [this] {
                auto [a, b] = VisibleLines();
                int lexedBefore = states.ValidLines();
                states.LexSome(store.Lines(), kIdleLexLines);
                // A state change may reach painted lines on screen.
                if (lexedBefore <= b + 1) {
                    for (int i = std::max(a, 0); i <= std::min(b, store.Count() - 1); ++i)
                        if (!states.Painted(i)) {
                            view.queue_draw();
                            break;
                        }
                }
                // Keeps running at low priority until every line's state is known.
                return !states.Complete();
            }),
            Glib::PRIORITY_LOW);
    }

    // --- folding -------------------------------------------------------------------------------
    void RecomputeFolds() {
        // A pending fold timer is cancelled, since this call does its work.
        foldTimer.disconnect();
        foldRangesStale = false;
        // Plain text has no fold ranges.
        if (kind == HighlighterKind::None) {
            folds.Clear();
        } else {
            folds.SetRanges(ComputeFoldRanges(kind, store.Lines()));
        }
        // A fold state set before the ranges existed is applied now, and the caret is moved out of
        // any range it folds.
        const bool restored = pendingFoldState.has_value();
        if (restored) {
            folds.SetState(*pendingFoldState);
            pendingFoldState.reset();
        }
        ApplyFolds();
        if (restored) KeepCaretVisible();
    }

    void EnsureFoldRanges() {
        if (foldRangesStale) RecomputeFolds();
    }

    // Buffer range of hidden lines [a, b]: whole lines, or from the break before them when they
    // run to the end.
    std::pair<Gtk::TextIter, Gtk::TextIter> HiddenRange(int a, int b) const {
        int n = store.Count();
        b = std::min(b, n - 1);
        if (b + 1 < n) return {buffer->get_iter_at_line(a), buffer->get_iter_at_line(b + 1)};
        Gtk::TextIter s = buffer->get_iter_at_line(a - 1);
        if (!s.ends_line()) s.forward_to_line_end();
        return {s, buffer->end()};
    }

    // Brings the invisible tag in line with the fold model, touching only what changed: every
    // tag change makes GTK lay the lines out again.
    void ApplyFolds() {
        // Nothing to do when the model's intervals are those applied and no edit spoilt any.
        auto want = folds.HiddenIntervals();
        if (dirtyA < 0 && want == hidden) return;
        int n = store.Count();
        std::vector<std::pair<int, int>> drop, add;
        // drop: intervals no longer wanted; add: new ones. Both vectors are sorted, as
        // set_difference needs.
        std::set_difference(hidden.begin(), hidden.end(), want.begin(), want.end(), std::back_inserter(drop));
        std::set_difference(want.begin(), want.end(), hidden.begin(), hidden.end(), std::back_inserter(add));
        // Lines an edit may have spoilt: clear the tag there and apply the intervals near them again.
        std::vector<std::pair<int, int>> spoilt;
        if (dirtyA >= 0 && dirtyA < n) spoilt.emplace_back(dirtyA, std::min(dirtyB, n - 1));
        dirtyA = dirtyB = -1;
        // A dropped interval is cleared with one line of margin on each side.
        for (auto [a, b] : drop) spoilt.emplace_back(std::clamp(a - 1, 0, n - 1), std::clamp(b + 1, 0, n - 1));
        for (auto [a, b] : spoilt) {
            Gtk::TextIter s = buffer->get_iter_at_line(a), e = buffer->get_iter_at_line(b);
            if (a > 0) s.backward_char();  // the break before, where a range at the end starts
            if (!e.ends_line()) e.forward_to_line_end();
            // Past the line end, so the break that ends the span is cleared as well.
            e.forward_char();
            buffer->remove_tag(foldTag, s, e);
        }
        for (auto [a, b] : want) {
            // Wanted intervals overlapping or next to a cleared span lost their tag and are
            // applied again, as are the new ones; the rest are left alone, since each tag change
            // makes GTK lay lines out again.
            const bool near = std::any_of(spoilt.begin(), spoilt.end(), [&](const std::pair<int, int>& d) {
                return d.first - 1 <= b + 1 && a - 1 <= d.second + 1;
            });
            if (!near && !std::binary_search(add.begin(), add.end(), std::pair(a, b))) continue;
            if (a >= n || a < 1) continue;
            auto [s, e] = HiddenRange(a, b);
            buffer->apply_tag(foldTag, s, e);
        }
        hidden = std::move(want);
        view.queue_draw();
    }

    bool AnyFolded() const {
        for (size_t i = 0; i < folds.Ranges().size(); ++i)
            if (folds.Folded(i)) return true;
        return false;
    }

    void Reveal(int line) {
        // Quick exit when nothing is hidden or spoilt and the ranges are current.
        if (hidden.empty() && dirtyA < 0 && !foldRangesStale) return;
        // Nothing folded and nothing to restore: stale ranges can wait for the fold timer.
        if (hidden.empty() && dirtyA < 0 && !pendingFoldState && !AnyFolded()) return;
        EnsureFoldRanges();
        // Opens the folds that hide line; the tags are only reapplied when that changed something.
        if (folds.Reveal(line)) ApplyFolds();
    }

    // After folding: a caret inside a hidden part moves to the first line of its range.
    void KeepCaretVisible() {
        int line = Caret().get_line();
        if (!folds.IsHidden(line)) return;
        for (auto [a, b] : hidden)
            if (line >= a && line <= b) {
                // The caret goes to the line before the interval, which stays shown.
                buffer->place_cursor(buffer->get_iter_at_line(std::max(0, a - 1)));
                view.scroll_mark_onscreen(buffer->get_insert());
                return;
            }
    }

    // --- caret-driven markup -------------------------------------------------------------------
    void ScheduleSync() {
        // One sync per idle pass, at high idle priority, which runs before GTK's redraw.
        if (syncIdle.connected()) return;
        syncIdle = Glib::signal_idle().connect(
            GuardedR<bool>(false, [this] {
                Sync();
                return false;
            }),
            Glib::PRIORITY_HIGH_IDLE);
    }

    // Runs after edits and caret moves: reapplies folds, unfolds around the caret, marks the
    // matching bracket, offers the selection as PRIMARY, redraws what edits and caret move
    // touched, and restarts the word timer.
    void Sync() {
        ApplyFolds();
        int caretLine = Caret().get_line();
        if (!hidden.empty() && folds.IsHidden(caretLine)) Reveal(caretLine);
        UpdateBracket();
        OfferPrimary();
        // Caret on the same line and no line count change: only the gutter rows of the edited
        // lines are redrawn.
        if (gutterLineA >= 0 && !gutterDirty && caretLine == lastCaretLine) {
            // Only the change bars of edited lines.
            auto left = view.get_window(Gtk::TEXT_WINDOW_LEFT);
            if (left) {
                int w = 0, h = 0;
                left->get_size(w, h);
                LineBox a = LineInWindow(gutterLineA), b = LineInWindow(std::min(gutterLineB, store.Count() - 1));
                int ya = 0, yb = 0, xa = 0;
                // Text-window y goes through buffer coordinates into the gutter window's own
                // coordinates.
                view.window_to_buffer_coords(Gtk::TEXT_WINDOW_TEXT, 0, a.y, xa, ya);
                view.buffer_to_window_coords(Gtk::TEXT_WINDOW_LEFT, 0, ya, xa, ya);
                view.window_to_buffer_coords(Gtk::TEXT_WINDOW_TEXT, 0, b.y, xa, yb);
                view.buffer_to_window_coords(Gtk::TEXT_WINDOW_LEFT, 0, yb, xa, yb);
                left->invalidate_rect(Gdk::Rectangle(0, ya, w, yb + b.h - ya), false);
            }
        }
        gutterLineA = gutterLineB = -1;
        // A new caret line or a line count change redraws the whole gutter and the old and new
        // caret rows for the active-line band.
        if (caretLine != lastCaretLine || gutterDirty) {
            gutterDirty = false;
            auto left = view.get_window(Gtk::TEXT_WINDOW_LEFT);
            if (left) left->invalidate(false);
            auto text = view.get_window(Gtk::TEXT_WINDOW_TEXT);
            if (text && activeLine) {
                int w = 0, h = 0;
                text->get_size(w, h);
                for (int l : {lastCaretLine, caretLine}) {
                    if (l < 0 || l >= store.Count()) continue;
                    LineBox b = LineInWindow(l);
                    text->invalidate_rect(Gdk::Rectangle(0, b.y, w, b.h), false);
                }
            }
            lastCaretLine = caretLine;
        }
        // The line count may have gained a digit.
        UpdateGutterWidth();
        // The word is looked up 100 ms after the last caret move, so fast caret movement does not
        // redraw for each step.
        if (highlightWord) {
            wordTimer.disconnect();
            wordTimer = Glib::signal_timeout().connect(
                GuardedR<bool>(false, [this] {
                    std::string w = WordAtCaret();
                    if (w != markedWord) {
                        markedWord = w;
                        view.queue_draw();
                    }
                    return false;
                }),
                kWordDelayMs);
        }
        caretMoved.emit();
    }

    void OfferPrimary() {
        Gtk::TextIter a, b;
        // Without a selection nothing is offered, and the next selection counts as new.
        if (!buffer->get_selection_bounds(a, b)) {
            primaryA = primaryB = -1;
            return;
        }
        if (a.get_offset() == primaryA && b.get_offset() == primaryB) return;
        primaryA = a.get_offset();
        primaryB = b.get_offset();
        // The real text goes out, glyphs turned back into their characters; before realize nothing
        // is offered.
        if (view.get_realized()) Gtk::Clipboard::get(GDK_SELECTION_PRIMARY)->set_text(RealSlice(PosOf(a.gobj()), PosOf(b.gobj())));
    }

    std::string WordAtCaret() const {
        TextPos p = CaretPos();
        if (p.line >= store.Count()) return {};
        return codeview::WordAt(store[p.line], p.col);
    }

    void ClearBracket() {
        // Both brackets carry the tag exactly while bracketA >= 0.
        if (bracketA < 0) return;
        for (int o : {bracketA, bracketB}) {
            auto it = buffer->get_iter_at_offset(o);
            auto e = it;
            e.forward_char();
            buffer->remove_tag(bracketTag, it, e);
        }
        bracketA = bracketB = -1;
    }

    // Byte ranges of line i inside strings, comments and directives, where brackets do not count.
    std::vector<std::pair<int, int>> QuotedParts(int i) {
        std::vector<std::pair<int, int>> out;
        if (!lexer) return out;
        // Lexing has to reach line i for its start state.
        states.LexUpTo(store.Lines(), i);
        static thread_local std::vector<Token> tokens;
        tokens.clear();
        lexer->lexLine(store[i], states.StateAt(i), tokens);
        for (const Token& t : tokens)
            switch (t.kind) {
            case TokenKind::Comment: case TokenKind::String: case TokenKind::Directive:
            case TokenKind::IdeDirective: case TokenKind::AttrValue:
                out.emplace_back(static_cast<int>(t.start), static_cast<int>(t.start + t.length));
                break;
            default: break;
            }
        return out;
    }
    static bool Inside(const std::vector<std::pair<int, int>>& parts, int col) {
        for (auto [a, b] : parts)
            if (col >= a && col < b) return true;
        return false;
    }

    void UpdateBracket() {
        ClearBracket();
        TextPos p = CaretPos();
        if (p.line >= store.Count()) return;
        const std::string& line = store[p.line];
        auto isBracket = [](char c) { return c == '(' || c == ')' || c == '[' || c == ']'; };
        int col = -1;
        // The bracket right of the caret wins over the one left of it.
        if (p.col < static_cast<int>(line.size()) && isBracket(line[p.col])) col = p.col;
        else if (p.col > 0 && p.col <= static_cast<int>(line.size()) && isBracket(line[p.col - 1])) col = p.col - 1;
        if (col < 0) return;
        std::vector<std::pair<int, int>> quoted = QuotedParts(p.line);
        // A bracket inside a string, comment or directive is not matched.
        if (Inside(quoted, col)) return;
        // open is the bracket at the caret and want its partner; dir 1 searches forward, -1
        // backward.
        char open = line[col], want = 0;
        int dir = 0;
        switch (open) {
        case '(': want = ')'; dir = 1; break;
        case '[': want = ']'; dir = 1; break;
        case ')': want = '('; dir = -1; break;
        case ']': want = '['; dir = -1; break;
        }
        // depth counts the start bracket itself, so the match is where depth returns to 0: in
        // "(a(b))" from column 0 the match is column 5.
        int depth = 0, l = p.line, c = col;
        const int limit = 2000;
        // The search gives up 2000 lines away from the caret line.
        for (int steps = 0; l >= 0 && l < store.Count() && std::abs(l - p.line) < limit; ++steps) {
            const std::string& s = store[l];
            if (l != p.line) quoted = QuotedParts(l);
            for (; c >= 0 && c < static_cast<int>(s.size()); c += dir) {
                if ((s[c] != open && s[c] != want) || Inside(quoted, c)) continue;
                if (s[c] == open) ++depth;
                else if (s[c] == want && --depth == 0) {
                    Gtk::TextIter a = buffer->get_iter_at_line_index(p.line, col);
                    Gtk::TextIter b = buffer->get_iter_at_line_index(l, c);
                    bracketA = a.get_offset();
                    bracketB = b.get_offset();
                    auto ae = a, be = b;
                    ae.forward_char();
                    be.forward_char();
                    buffer->apply_tag(bracketTag, a, ae);
                    buffer->apply_tag(bracketTag, b, be);
                    return;
                }
            }
            l += dir;
            if (l < 0 || l >= store.Count()) break;
            // The next line is scanned from its first byte forward or from its last byte backward.
            c = dir > 0 ? 0 : static_cast<int>(store[l].size()) - 1;
        }
    }

    void SetLink(int start, int end) {
        // No tag change for the same range, which motion events often repeat.
        if (start == linkStart && end == linkEnd) return;
        if (linkStart >= 0)
            buffer->remove_tag(linkTag, buffer->get_iter_at_offset(linkStart), buffer->get_iter_at_offset(linkEnd));
        linkStart = start;
        linkEnd = end;
        if (linkStart >= 0)
            buffer->apply_tag(linkTag, buffer->get_iter_at_offset(linkStart), buffer->get_iter_at_offset(linkEnd));
    }

    void SetHandCursor(bool on) {
        if (on == handCursor) return;
        handCursor = on;
        auto w = view.get_window(Gtk::TEXT_WINDOW_TEXT);
        if (w) w->set_cursor(Gdk::Cursor(on ? Gdk::HAND2 : Gdk::XTERM));
    }

    // The font is drawn without antialiasing; the view makes new contexts on style changes.
    void PatchFontOptions() {
        // The layout and its contexts are GTK internals, reached through the internal API define;
        // the layout may not exist yet.
        GtkTextLayout* layout = GTK_TEXT_VIEW(view.gobj())->layout;
        if (!layout) return;
        NoAntialias(layout->ltr_context);
        NoAntialias(layout->rtl_context);
        // Makes the layout pick up the changed context options.
        gtk_text_layout_default_style_changed(layout);
    }

    Glib::RefPtr<Pango::Layout> GutterLayout() {
        // A new layout for each gutter draw, with antialiasing off like the text.
        Glib::RefPtr<Pango::Layout> l = view.create_pango_layout("");
        NoAntialias(l->get_context()->gobj());
        l->context_changed();
        l->set_font_description(view.get_style()->get_font());
        return l;
    }

    // --- gutter --------------------------------------------------------------------------------
    int GutterWidth() const { return kMarksWidth + gutterNumbers + kChangeWidth + kSeparatorWidth + kFoldWidth; }

    void UpdateGutterWidth() {
        // Digits of the line count, at least 2: 5 lines give 2, 12345 lines give 5.
        int digits = std::max(2, static_cast<int>(std::to_string(std::max(1, store.Count())).size()));
        // Two digits fit the standard 17 pixels; longer texts widen the numbers part.
        int w = digits <= 2 ? kNumbersMin : std::max(kNumbersMin, digits * charWidth + 3);
        // The border window is also resized when it is not at GutterWidth, even with an unchanged
        // number width.
        if (w != gutterNumbers || view.get_border_window_size(Gtk::TEXT_WINDOW_LEFT) != GutterWidth()) {
            gutterNumbers = w;
            view.set_border_window_size(Gtk::TEXT_WINDOW_LEFT, GutterWidth());
        }
    }

    // Paints the gutter: white ground, the number column in the style's face colour, a white and a
    // grey separator line, then for each shown line in view its number, change bar, bookmark boxes
    // and fold box or bar.
    void DrawGutter(GdkEventExpose* ev) {
        auto win = view.get_window(Gtk::TEXT_WINDOW_LEFT);
        Cairo::RefPtr<Cairo::Context> cr = win->create_cairo_context();
        cr->rectangle(ev->area.x, ev->area.y, ev->area.width, ev->area.height);
        cr->clip();
        int winW = 0, winH = 0;
        win->get_size(winW, winH);
        int xNum = kMarksWidth, xChange = xNum + gutterNumbers, xSep = xChange + kChangeWidth,
            xFold = xSep + kSeparatorWidth;
        Gdk::Color face = view.get_style()->get_bg(Gtk::STATE_NORMAL);
        SetColor(cr, 0xFFFFFF);
        cr->paint();
        cr->set_source_rgb(face.get_red_p(), face.get_green_p(), face.get_blue_p());
        cr->rectangle(xNum, 0, gutterNumbers, winH);
        cr->fill();
        SetColor(cr, 0xFFFFFF);
        cr->rectangle(xSep, 0, 1, winH);
        cr->fill();
        SetColor(cr, 0x808080);
        cr->rectangle(xSep + 1, 0, 1, winH);
        cr->fill();

        Glib::RefPtr<Pango::Layout> layout = GutterLayout();
        auto [first, last] = VisibleLines();
        last = std::min(last, store.Count() - 1);
        int bookmarkLines[10];
        for (int n = 0; n < 10; ++n) bookmarkLines[n] = bookmarks[n] ? bookmarks[n]->get_iter().get_line() : -1;
        const auto& ranges = folds.Ranges();
        // Ranges that reach into the visible lines, for the fold column's bars.
        std::vector<FoldRange> around;
        for (const auto& r : ranges) {
            if (r.startLine > last) break;
            if (r.endLine >= first) around.push_back(r);
        }
        // Hidden lines are skipped, so the numbers jump over folded parts.
        for (int i = NextShown(std::max(first, 0)); i <= last; i = NextShown(i + 1)) {
            Gtk::TextIter it = buffer->get_iter_at_line(i);
            int y = 0, h = 0;
            view.get_line_yrange(it, y, h);
            int wx = 0, wy = 0;
            view.buffer_to_window_coords(Gtk::TEXT_WINDOW_LEFT, 0, y, wx, wy);
            // Rows outside the window are not drawn.
            if (wy > winH || wy + h < 0) continue;
            // Line number, right aligned.
            layout->set_text(std::to_string(i + 1));
            int tw = 0, th = 0;
            layout->get_pixel_size(tw, th);
            SetColor(cr, 0x000000);
            // Right-aligned with one pixel of margin: a 16-pixel-wide "100" in the 17-pixel column
            // starts at x 24.
            cr->move_to(xNum + gutterNumbers - 1 - tw, wy + (h - th) / 2);
            layout->show_in_cairo_context(cr);
            // Change bar.
            uint8_t c = i < static_cast<int>(changes.size()) ? changes[static_cast<size_t>(i)] : static_cast<uint8_t>(kUnchanged);
            if (c != kUnchanged) {
                // kChangedNow yellow, kChangedSaved green.
                SetColor(cr, c == kChangedNow ? 0xFCE900u : 0x008000u);
                cr->rectangle(xChange, wy, kChangeWidth, h);
                cr->fill();
            }
            // Bookmarks: a numbered box each.
            int bx = 2;
            for (int n = 0; n < 10; ++n) {
                if (bookmarkLines[n] != i) continue;
                // Boxes of at most 12 pixels, smaller on short rows, laid left to right one pixel
                // apart; no box starts after x 18.
                int bw = std::min(12, h - 2);
                SetColor(cr, 0x2060C0);
                cr->rectangle(bx, wy + (h - bw) / 2, bw, bw);
                cr->fill();
                layout->set_text(std::to_string(n));
                layout->get_pixel_size(tw, th);
                SetColor(cr, 0xFFFFFF);
                cr->move_to(bx + (bw - tw) / 2.0, wy + (h - th) / 2.0);
                layout->show_in_cairo_context(cr);
                bx += bw + 1;
                if (bx > kMarksWidth - 6) break;
            }
            // Fold column.
            SetColor(cr, 0x808080);
            cr->set_line_width(1);
            int k = folds.StartingAt(i);
            double cx = xFold + kFoldWidth / 2.0;
            // A range starts here: a box with a minus, plus the vertical stroke of a plus when
            // folded.
            if (k >= 0) {
                double s = 8, bxf = xFold + 1, byf = wy + (h - s) / 2.0;
                cr->rectangle(bxf + 0.5, byf + 0.5, s, s);
                cr->stroke();
                cr->move_to(bxf + 2, byf + s / 2 + 0.5);
                cr->line_to(bxf + s - 1, byf + s / 2 + 0.5);
                if (folds.Folded(static_cast<size_t>(k))) {
                    cr->move_to(bxf + s / 2 + 0.5, byf + 2);
                    cr->line_to(bxf + s / 2 + 0.5, byf + s - 1);
                }
                cr->stroke();
            } else {
                // Inside an unfolded range: a bar; at its last line a tick.
                bool inside = false, atEnd = false;
                for (const auto& r : around) {
                    // A range starting at or after this line cannot enclose it, and the rest start
                    // later still.
                    if (r.startLine >= i) break;
                    if (r.endLine >= i) {
                        inside = true;
                        if (r.endLine == i) atEnd = true;
                    }
                }
                if (inside) {
                    cr->move_to(std::floor(cx) + 0.5, wy);
                    cr->line_to(std::floor(cx) + 0.5, atEnd ? wy + h / 2.0 : wy + h);
                    if (atEnd) cr->line_to(xFold + kFoldWidth - 1, wy + h / 2.0);
                    cr->stroke();
                }
            }
        }
    }

    // --- text window painting -----------------------------------------------------------------
    struct LineBox {
        int y, h;
    };
    // Top in text-window coordinates and height of a buffer line.
    LineBox LineInWindow(int line) const {
        Gtk::TextIter it = buffer->get_iter_at_line(line);
        int y = 0, h = 0;
        view.get_line_yrange(it, y, h);
        int wx = 0, wy = 0;
        view.buffer_to_window_coords(Gtk::TEXT_WINDOW_TEXT, 0, y, wx, wy);
        return {wy, h};
    }

    Gdk::Rectangle CharRect(int line, int col) const {
        Gdk::Rectangle r;
        view.get_iter_location(buffer->get_iter_at_line_index(line, col), r);
        int wx = 0, wy = 0;
        view.buffer_to_window_coords(Gtk::TEXT_WINDOW_TEXT, r.get_x(), r.get_y(), wx, wy);
        return Gdk::Rectangle(wx, wy, r.get_width(), r.get_height());
    }

    void DrawBehindText(GdkEventExpose* ev) {
        auto [first, last] = VisibleLines();
        // Lines about to be drawn get their token tags first, one line beyond the screen included.
        EnsurePainted(first, last + 1);
        auto win = view.get_window(Gtk::TEXT_WINDOW_TEXT);
        Cairo::RefPtr<Cairo::Context> cr = win->create_cairo_context();
        cr->rectangle(ev->area.x, ev->area.y, ev->area.width, ev->area.height);
        cr->clip();
        int winW = 0, winH = 0;
        win->get_size(winW, winH);
        // The active line is a yellow band drawn before the text, so the text lies on top.
        if (activeLine) {
            LineBox b = LineInWindow(Caret().get_line());
            SetColor(cr, 0xFFFF00);
            cr->rectangle(0, b.y, winW, b.h);
            cr->fill();
        }
        if (highlightWord && !markedWord.empty()) {
            std::vector<SearchHit> hits;
            last = std::min(last, store.Count() - 1);
            // Whole-word hits of the marked word on the shown lines get a light fill and a frame
            // in the face colour.
            for (int i = NextShown(std::max(first, 0)); i <= last; i = NextShown(i + 1))
                FindInLine(store[i], i, 0, markedWord, ssoWholeWord, hits);
            Gdk::Color face = view.get_style()->get_bg(Gtk::STATE_NORMAL);
            cr->set_line_width(1);
            for (const auto& hit : hits) {
                // The width runs from the hit's first character to the one after it; col and
                // length are bytes of the mirror line.
                Gdk::Rectangle a = CharRect(hit.line, hit.col), b = CharRect(hit.line, hit.col + hit.length);
                double x = a.get_x(), y = a.get_y(), w = b.get_x() - a.get_x(), h = a.get_height();
                SetColor(cr, 0xC1F1F7);
                cr->rectangle(x, y, w, h);
                cr->fill();
                cr->set_source_rgb(face.get_red_p(), face.get_green_p(), face.get_blue_p());
                cr->rectangle(x + 0.5, y + 0.5, w - 1, h - 1);
                cr->stroke();
            }
        }
    }

    void DrawOverText(GdkEventExpose* ev) {
        auto win = view.get_window(Gtk::TEXT_WINDOW_TEXT);
        Cairo::RefPtr<Cairo::Context> cr = win->create_cairo_context();
        cr->rectangle(ev->area.x, ev->area.y, ev->area.width, ev->area.height);
        cr->clip();
        auto [first, last] = VisibleLines();
        last = std::min(last, store.Count() - 1);
        cr->set_line_width(1);
        // Folded ranges: a grey frame around the first line.
        SetColor(cr, 0x808080);
        // The first line of each folded range gets a frame two characters wider than its text, at
        // least two characters wide.
        for (int i = NextShown(std::max(first, 0)); i <= last; i = NextShown(i + 1)) {
            int k = folds.StartingAt(i);
            if (k < 0 || !folds.Folded(static_cast<size_t>(k))) continue;
            Gdk::Rectangle a = CharRect(i, 0), b = CharRect(i, static_cast<int>(store[i].size()));
            double w = std::max(b.get_x() - a.get_x() + charWidth * 2, charWidth * 2);
            cr->rectangle(a.get_x() + 0.5, a.get_y() + 0.5, w, a.get_height() - 1);
            cr->stroke();
        }
        if (specialChars) {
            SetColor(cr, 0x8080A0);
            for (int i = NextShown(std::max(first, 0)); i <= last; i = NextShown(i + 1)) {
                const std::string& s = store[i];
                // Blanks show as a dot and tabs as an arrow; the glyphs of special characters need
                // nothing here, their tags colour them.
                for (int c = 0; c < static_cast<int>(s.size()); ++c) {
                    if (s[c] != ' ' && s[c] != '\t') continue;
                    Gdk::Rectangle r = CharRect(i, c);
                    double cy = r.get_y() + r.get_height() / 2.0;
                    if (s[c] == ' ') {
                        cr->rectangle(r.get_x() + r.get_width() / 2.0 - 0.5, cy - 0.5, 1.5, 1.5);
                        cr->fill();
                    } else {
                        double x0 = r.get_x() + 2, x1 = r.get_x() + std::max(6, r.get_width() - 2);
                        cr->move_to(x0, cy + 0.5);
                        cr->line_to(x1, cy + 0.5);
                        cr->move_to(x1 - 3, cy - 2.5);
                        cr->line_to(x1, cy + 0.5);
                        cr->line_to(x1 - 3, cy + 3.5);
                        cr->stroke();
                    }
                }
            }
        }
    }

    bool OnExpose(GdkEventExpose* ev) {
        // Connected before the default handler, so what is drawn here lies under the text.
        if (ev->window == view.get_window(Gtk::TEXT_WINDOW_TEXT)->gobj()) DrawBehindText(ev);
        return false;
    }

    bool OnExposeAfter(GdkEventExpose* ev) {
        auto text = view.get_window(Gtk::TEXT_WINDOW_TEXT);
        auto left = view.get_window(Gtk::TEXT_WINDOW_LEFT);
        // Drawn at the size it was scrolled for, with the scroll carried out: the jump is done.
        if (pendingTop > 0 && text && ev->window == text->gobj() &&
            view.get_allocation().get_height() == pendingHeight && !view.gobj()->pending_scroll)
            pendingTop = 0;
        // After the default handler, so frames and blank marks lie over the text; the gutter is
        // drawn here as well.
        if (text && ev->window == text->gobj()) DrawOverText(ev);
        else if (left && ev->window == left->gobj()) DrawGutter(ev);
        return false;
    }

    // --- scrolling to a line ------------------------------------------------------------------
    void ScrollLineToTop(int line) {
        // line is 1-based; the one mark is moved for every jump instead of a new one each time.
        buffer->move_mark(scrollMark, buffer->get_iter_at_line(line - 1));
        view.scroll_to(scrollMark, 0.0, 0.0, 0.0);
        // While GTK still measures the lines in idle time, it carries out a scroll to a mark
        // only in the pass that follows an invalidation. With none due (the caret did not move:
        // the scroll again once the view has its size) the scroll would wait for the next key
        // press and the view stay at line 1. Invalidating the target line brings that pass on.
        GtkTextView* tv = view.gobj();
        if (tv->pending_scroll && tv->layout && tv->first_validate_idle == 0) {
            Gtk::TextIter a = buffer->get_iter_at_line(line - 1), b = a;
            if (!b.ends_line()) b.forward_to_line_end();
            gtk_text_layout_invalidate(tv->layout, a.gobj(), b.gobj());
        }
    }

    // Line (1-based) to the top now, and again whenever the view's height changes before it
    // has been drawn: a new page gets its size, or a panel beside it appears, after the jump.
    void KeepLineAtTop(int line) {
        // Opens any fold hiding the line first, so it has a row to scroll to.
        Reveal(line - 1);
        pendingTop = line;
        // The height now; OnViewAllocated scrolls again only when it changes.
        pendingHeight = view.get_allocation().get_height();
        ScrollLineToTop(line);
    }

    void OnViewAllocated(Gtk::Allocation& a) {
        // Nothing pending, or a size event without a height change.
        if (pendingTop <= 0 || a.get_height() == pendingHeight) return;
        pendingHeight = a.get_height();
        // Clamped in case the text got shorter since the jump.
        ScrollLineToTop(std::min(pendingTop, std::max(1, store.Count())));
    }

    // The user or a later scroll of the program takes over the view.
    void DropPendingTop() { pendingTop = 0; }

    void ScrollCaretOnscreen() {
        DropPendingTop();
        view.scroll_mark_onscreen(buffer->get_insert());
    }

    // --- mouse and keys -----------------------------------------------------------------------
    int LineAtWindowY(Gtk::TextWindowType type, int y) const {
        int bx = 0, by = 0;
        view.window_to_buffer_coords(type, 0, y, bx, by);
        Gtk::TextIter it;
        int top = 0;
        view.get_line_at_y(it, by, top);
        return it.get_line();
    }

    bool OnButtonPress(GdkEventButton* ev) {
        auto left = view.get_window(Gtk::TEXT_WINDOW_LEFT);
        if (left && ev->window == left->gobj()) {
            // Any other button or a double click on the gutter is swallowed.
            if (ev->type != GDK_BUTTON_PRESS || ev->button != 1) return true;
            int line = LineAtWindowY(Gtk::TEXT_WINDOW_LEFT, static_cast<int>(ev->y));
            int xFold = kMarksWidth + gutterNumbers + kChangeWidth + kSeparatorWidth;
            EnsureFoldRanges();
            // A click from two pixels left of the fold column on a range's first line toggles that
            // range; elsewhere in the gutter the caret goes to the line start.
            if (ev->x >= xFold - 2 && folds.StartingAt(line) >= 0) {
                int k = folds.StartingAt(line);
                folds.SetFolded(static_cast<size_t>(k), !folds.Folded(static_cast<size_t>(k)));
                ApplyFolds();
                KeepCaretVisible();
            } else {
                buffer->place_cursor(buffer->get_iter_at_line(line));
            }
            return true;
        }
        if (ev->type == GDK_2BUTTON_PRESS && ev->button == 1) {
            bool shift = (ev->state & GDK_SHIFT_MASK) != 0;
            // Without a handler on doubleClick the view selects the word itself; with one the
            // owner decides. Either way GTK's own double click is suppressed.
            if (doubleClick.empty()) {
                SelectWord();
            } else {
                doubleClick.emit(shift);
            }
            return true;
        }
        if (ev->type == GDK_BUTTON_PRESS && ev->button == 3) {
            view.grab_focus();
            int bx = 0, by = 0;
            view.window_to_buffer_coords(Gtk::TEXT_WINDOW_TEXT, static_cast<int>(ev->x), static_cast<int>(ev->y), bx, by);
            Gtk::TextIter it;
            view.get_iter_at_location(it, bx, by);
            Gtk::TextIter a, b;
            // A right click inside the selection keeps it so the menu acts on it; elsewhere the
            // caret moves to the click.
            bool inSel = buffer->get_selection_bounds(a, b) && it.compare(a) >= 0 && it.compare(b) <= 0;
            if (!inSel) buffer->place_cursor(it);
            PopupMenu(ev->button, ev->time);
            return true;
        }
        return false;
    }

    void PopupMenu(guint button, guint32 time) {
        contextMenu.emit();
        // contextMenu lets the owner fill the menu first; an empty menu is not shown.
        if (menu.get_children().empty()) return;
        menu.show_all();
        menu.popup(button, time);
    }

    bool OnButtonRelease(GdkEventButton* ev) {
        auto text = view.get_window(Gtk::TEXT_WINDOW_TEXT);
        if (ev->button == 1 && (ev->state & GDK_CONTROL_MASK) && text && ev->window == text->gobj()) {
            std::string w = WordAtWindowPoint(static_cast<int>(ev->x), static_cast<int>(ev->y));
            // After the view's own release handling, so the owner sees the final caret.
            ctrlIdle.disconnect();
            ctrlIdle = Glib::signal_idle().connect(GuardedR<bool>(false, [this, w] {
                ctrlMouseUp.emit(w);
                return false;
            }));
        }
        return false;
    }

    // The word under a point of the text window; empty when there is none.
    std::string WordAtWindowPoint(int x, int y) const {
        int bx = 0, by = 0;
        view.window_to_buffer_coords(Gtk::TEXT_WINDOW_TEXT, x, y, bx, by);
        Gtk::TextIter it;
        view.get_iter_at_location(it, bx, by);
        TextPos p = PosOf(it.gobj());
        return p.line < store.Count() ? codeview::WordAt(store[p.line], p.col) : std::string();
    }

    bool OnMotion(GdkEventMotion* ev) {
        auto text = view.get_window(Gtk::TEXT_WINDOW_TEXT);
        if (!text || ev->window != text->gobj()) return false;
        bool ctrl = (ev->state & GDK_CONTROL_MASK) != 0;
        int bx = 0, by = 0;
        view.window_to_buffer_coords(Gtk::TEXT_WINDOW_TEXT, static_cast<int>(ev->x), static_cast<int>(ev->y), bx, by);
        if (ctrl) {
            Gtk::TextIter it;
            view.get_iter_at_location(it, bx, by);
            TextPos p = PosOf(it.gobj());
            int start = 0;
            // Under Ctrl the word at the pointer is underlined as a link: its byte start becomes a
            // character offset, its end that offset plus the word's character count.
            std::string w = p.line < store.Count() ? codeview::WordAt(store[p.line], p.col, &start) : std::string();
            if (!w.empty()) {
                int s = buffer->get_iter_at_line_index(p.line, start).get_offset();
                SetLink(s, s + Utf8Length(w));
            } else {
                SetLink(-1, -1);
            }
        } else {
            SetLink(-1, -1);
        }
        SetHandCursor(ctrl);
        // Buffer coordinates and the Ctrl state go to the owner on every motion.
        mouseMove.emit(bx, by, ctrl);
        return false;
    }

    bool OnKeyPress(GdkEventKey* ev) {
        // A key takes the view over from any pending keep-at-top.
        DropPendingTop();
        // The owner sees every key first and can consume it.
        if (keyDown.emit(ev->keyval, ev->state)) return true;
        // Only Ctrl, Shift and Alt count, so lock keys do not change the comparisons below.
        guint mods = ev->state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK);
        // The key without modifiers, so Alt+Shift+1 reads as 1 on any layout.
        guint plain = ev->keyval;
        gdk_keymap_translate_keyboard_state(gdk_keymap_get_default(), ev->hardware_keycode, GdkModifierType(0),
                                            ev->group, &plain, nullptr, nullptr, nullptr);
        // Alt+Shift+digit folds to that level.
        if (mods == (GDK_MOD1_MASK | GDK_SHIFT_MASK) && plain >= GDK_0 && plain <= GDK_9) {
            self.FoldLevel(static_cast<int>(plain - GDK_0));
            return true;
        }
        if (mods == GDK_MOD1_MASK && (plain == GDK_m || plain == GDK_M)) {
            self.SetHighlightWord(!highlightWord);
            return true;
        }
        if (mods == GDK_CONTROL_MASK && (plain == GDK_z || plain == GDK_Z)) {
            self.Undo();
            return true;
        }
        if (mods == (GDK_CONTROL_MASK | GDK_SHIFT_MASK) && (plain == GDK_z || plain == GDK_Z)) {
            self.Redo();
            return true;
        }
        if (mods == GDK_CONTROL_MASK && (plain == GDK_y || plain == GDK_Y)) {
            // Ctrl+Y deletes the caret line; the key is consumed even on a read-only view.
            if (view.get_editable() && store.Count() > 0) self.DeleteLine(Caret().get_line());
            return true;
        }
        // Tab, Shift+Tab and Enter get the editor's handling only without Ctrl or Alt and on an
        // editable view.
        const bool plainKey = (mods & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) == 0 && view.get_editable();
        if (plainKey && (ev->keyval == GDK_ISO_Left_Tab || (ev->keyval == GDK_Tab && (mods & GDK_SHIFT_MASK))))
            return IndentLines(false), true;
        // Tab without a selection goes on to GTK's own handling.
        if (plainKey && ev->keyval == GDK_Tab && buffer->get_has_selection()) return IndentLines(true), true;
        if (plainKey && (ev->keyval == GDK_Return || ev->keyval == GDK_KP_Enter)) {
            NewLineIndented();
            return true;
        }
        // Pressing Ctrl shows the hand cursor before the pointer moves.
        if (ev->keyval == GDK_Control_L || ev->keyval == GDK_Control_R) SetHandCursor(true);
        return false;
    }

    // Indents (two blanks in front) or unindents (two leading blanks off) the lines of the
    // selection, or the caret line, as one undo step; the selection follows its text.
    void IndentLines(bool indent) {
        Gtk::TextIter a, b;
        const bool sel = buffer->get_selection_bounds(a, b);
        int first = a.get_line(), last = b.get_line();
        // A selection ending at column 0 of a later line leaves that line out.
        if (sel && last > first && b.get_line_index() == 0) --last;
        TextPos ins = PosOf(buffer->get_insert()->get_iter().gobj());
        TextPos bound = PosOf(buffer->get_selection_bound()->get_iter().gobj());
        // Column change of each line: +2, -2, or 0 for a line without two leading blanks.
        std::vector<int> shift(static_cast<size_t>(last - first + 1), 0);
        // One update bracket makes all lines one undo step.
        self.BeginUpdate();
        for (int l = first; l <= last; ++l) {
            Gtk::TextIter s = buffer->get_iter_at_line(l);
            if (indent) {
                buffer->insert(s, "  ");
                shift[static_cast<size_t>(l - first)] = 2;
            } else if (store[l].compare(0, 2, "  ") == 0) {
                buffer->erase(s, buffer->get_iter_at_line_index(l, 2));
                shift[static_cast<size_t>(l - first)] = -2;
            }
        }
        self.EndUpdate();
        auto moved = [&](TextPos p) {
            // When indenting, a position at column 0 stays at column 0 so a selection starting
            // there still takes in the new blanks; others move with their line's shift, never
            // below 0.
            if (p.line >= first && p.line <= last && !(indent && p.col == 0))
                p.col = std::max(0, p.col + shift[static_cast<size_t>(p.line - first)]);
            return IterAt(p);
        };
        // Insert and bound go back to their own ends, keeping the selection's direction.
        buffer->select_range(moved(ins), moved(bound));
        view.scroll_mark_onscreen(buffer->get_insert());
    }

    // Enter: a line break and the leading blanks of the caret line (up to the caret).
    void NewLineIndented() {
        self.BeginUpdate();
        // Replacing the selection and the insert share one undo step.
        buffer->erase_selection(true, true);
        TextPos p = CaretPos();
        const std::string& line = store[p.line];
        int n = 0;
        while (n < p.col && n < static_cast<int>(line.size()) && (line[n] == ' ' || line[n] == '\t')) ++n;
        // InsertReal, so the break and indent get the same conversion as any insert.
        InsertReal(Caret(), "\n" + line.substr(0, static_cast<size_t>(n)));
        self.EndUpdate();
        view.scroll_mark_onscreen(buffer->get_insert());
    }

    bool OnKeyRelease(GdkEventKey* ev) {
        if (ev->keyval == GDK_Control_L || ev->keyval == GDK_Control_R) {
            SetLink(-1, -1);
            SetHandCursor(false);
        }
        keyUp.emit(ev->keyval, ev->state);
        return false;
    }

    bool SelectWord() {
        TextPos p = CaretPos();
        if (p.line >= store.Count()) return false;
        int start = 0;
        std::string w = codeview::WordAt(store[p.line], p.col, &start);
        if (w.empty()) return false;
        // The caret ends at the word's end; start and size are bytes of the mirror line.
        buffer->select_range(buffer->get_iter_at_line_index(p.line, start + static_cast<int>(w.size())),
                             buffer->get_iter_at_line_index(p.line, start));
        return true;
    }

    // --- undo ------------------------------------------------------------------------------------
    void Replay(const UndoGroup& g, bool backwards) {
        // Replays an undo group through the buffer with recording off; backwards undoes the edits
        // in reverse order with removed and inserted text swapped. The caret goes to the end of
        // the last text put in.
        int caret = 0;
        {
            const auto replay = SetForScope(replaying, true);
            buffer->begin_user_action();
            auto apply = [&](int offset, const std::string& out, const std::string& in) {
                GtkTextIter at;
                gtk_text_buffer_get_iter_at_offset(cbuf, &at, offset);
                if (!out.empty()) {
                    GtkTextIter end = at;
                    // Undo records hold character offsets, so out's character count finds the end
                    // of the text to remove.
                    gtk_text_iter_forward_chars(&end, Utf8Length(out));
                    gtk_text_buffer_delete(cbuf, &at, &end);  // at stays valid, at offset
                }
                // The real text goes in through InsertReal, so special characters are tagged
                // again.
                if (!in.empty()) InsertReal(&at, in);
                caret = offset + Utf8Length(in);
            };
            if (backwards) {
                for (auto it = g.edits.rbegin(); it != g.edits.rend(); ++it) apply(it->offset, it->inserted, it->removed);
            } else {
                for (const auto& e : g.edits) apply(e.offset, e.removed, e.inserted);
            }
            buffer->end_user_action();
        }
        Gtk::TextIter c = buffer->get_iter_at_offset(caret);
        Reveal(c.get_line());
        buffer->place_cursor(c);
        view.scroll_mark_onscreen(buffer->get_insert());
        // The replay may reach or leave the save point, which the modified flag has to follow.
        SyncModified();
    }

    // Puts the caret at a visible place and scrolls it into view.
    void MoveCaret(const Gtk::TextIter& it) {
        Reveal(it.get_line());
        buffer->place_cursor(it);
        ScrollCaretOnscreen();
    }
};

// ================================================================================================

CodeView::CodeView() : d_(std::make_unique<Impl>(*this)) {
    Impl& d = *d_;
    set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    set_shadow_type(Gtk::SHADOW_IN);
    add(d.view);
    d.view.show();
    d.buffer = d.view.get_buffer();
    d.cbuf = d.buffer->gobj();
    d.view.set_wrap_mode(Gtk::WRAP_NONE);
    d.view.set_left_margin(2);

    Pango::FontDescription font;
    // A fixed 13-pixel size, set absolute and thus independent of the screen resolution.
    font.set_family(FontFamily(d.view.get_pango_context()));
    font.set_absolute_size(13 * PANGO_SCALE);
    d.view.modify_font(font);
    {
        // Ten zeros measure the average digit width for the gutter's numbers.
        Glib::RefPtr<Pango::Layout> l = d.view.create_pango_layout("0000000000");
        l->set_font_description(font);
        int w = 0, h = 0;
        l->get_pixel_size(w, h);
        d.charWidth = std::max(1, w / 10);
    }

    // Tags are created in this order, and GTK gives later tags higher priority: bracket, link,
    // glyph and fold tags win over token colours.
    for (int k = 0; k < kTokenKinds; ++k) d.tokenTags[k] = d.buffer->create_tag();
    d.bracketTag = d.buffer->create_tag();
    d.bracketTag->property_weight() = Pango::WEIGHT_BOLD;
    d.linkTag = d.buffer->create_tag();
    d.linkTag->property_foreground() = "#0000FF";
    d.linkTag->property_underline() = Pango::UNDERLINE_SINGLE;
    for (auto& t : d.specialTags) {
        t = d.buffer->create_tag();
        t->property_foreground() = "#808080";
        t->property_background() = "#E0E0E0";
    }
    d.foldTag = d.buffer->create_tag();
    d.foldTag->property_invisible() = true;
    // Left gravity: the mark stays before text inserted at it.
    d.scrollMark = d.buffer->create_mark(d.buffer->begin(), true);

    // Connected through the C API to get raw iterators and stop emissions; the after-handler on
    // insert-text tags the glyphs once the text is in.
    g_signal_connect(d.cbuf, "insert-text", G_CALLBACK(&Caught<&Impl::OnInsertText>::Call), &d);
    g_signal_connect_after(d.cbuf, "insert-text", G_CALLBACK(&Caught<&Impl::OnInsertTextAfter>::Call), &d);
    g_signal_connect(d.cbuf, "apply-tag", G_CALLBACK(&Caught<&Impl::OnApplyTag>::Call), &d);
    g_signal_connect(d.cbuf, "delete-range", G_CALLBACK(&Caught<&Impl::OnDeleteRange>::Call), &d);
    g_signal_connect(d.cbuf, "begin-user-action", G_CALLBACK(&Caught<&Impl::OnBeginUserAction>::Call), &d);
    g_signal_connect(d.cbuf, "end-user-action", G_CALLBACK(&Caught<&Impl::OnEndUserAction>::Call), &d);
    // Outside an update bracket each buffer change emits change; inside one the bracket's end
    // emits it once.
    d.buffer->signal_changed().connect(Guarded([&d] {
        if (d.loading) return;
        if (!d.undo.InGroup() && d.updateDepth == 0) d.SyncModified();
        if (d.updateDepth > 0) {
            d.changedInUpdate = true;
        } else {
            d.change.emit();
        }
    }));
    d.buffer->signal_modified_changed().connect(Guarded([&d] {
        d.modifiedChanged.emit();
        auto w = d.view.get_window(Gtk::TEXT_WINDOW_LEFT);
        if (w) w->invalidate(false);
    }));
    // Every move of the insert mark schedules one Sync.
    d.buffer->signal_mark_set().connect(Guarded([&d](const Gtk::TextIter&, const Glib::RefPtr<Gtk::TextMark>& m) {
        if (m == d.buffer->get_insert()) d.ScheduleSync();
    }));

    // Connected before (false) and after (true) the default expose handler, for what is drawn
    // under and over the text.
    d.view.signal_expose_event().connect(
        GuardedR<bool, GdkEventExpose*>(false, sigc::mem_fun(d, &Impl::OnExpose)), false);
    d.view.signal_expose_event().connect(
        GuardedR<bool, GdkEventExpose*>(false, sigc::mem_fun(d, &Impl::OnExposeAfter)), true);
    d.view.add_events(Gdk::POINTER_MOTION_MASK | Gdk::KEY_RELEASE_MASK | Gdk::BUTTON_RELEASE_MASK);
    // A click or a wheel scroll ends a pending keep-at-top.
    d.view.signal_button_press_event().connect(
        GuardedR<bool, GdkEventButton*>(false, [&d](GdkEventButton*) {
            d.DropPendingTop();
            return false;
        }),
        false);
    d.view.signal_scroll_event().connect(
        GuardedR<bool, GdkEventScroll*>(false, [&d](GdkEventScroll*) {
            d.DropPendingTop();
            return false;
        }),
        false);
    // After the default handler, so the view has its new allocation when the scroll is redone.
    d.view.signal_size_allocate().connect(Guarded(sigc::mem_fun(d, &Impl::OnViewAllocated)), true);
    d.view.signal_button_press_event().connect(
        GuardedR<bool, GdkEventButton*>(false, sigc::mem_fun(d, &Impl::OnButtonPress)), false);
    d.view.signal_button_release_event().connect(
        GuardedR<bool, GdkEventButton*>(false, sigc::mem_fun(d, &Impl::OnButtonRelease)), false);
    d.view.signal_motion_notify_event().connect(
        GuardedR<bool, GdkEventMotion*>(false, sigc::mem_fun(d, &Impl::OnMotion)), false);
    d.view.signal_key_press_event().connect(
        GuardedR<bool, GdkEventKey*>(false, sigc::mem_fun(d, &Impl::OnKeyPress)), false);
    d.view.signal_key_release_event().connect(
        GuardedR<bool, GdkEventKey*>(false, sigc::mem_fun(d, &Impl::OnKeyRelease)), false);
    d.view.signal_focus_in_event().connect(
        GuardedR<bool, GdkEventFocus*>(false, [&d](GdkEventFocus*) {
            d.focusIn.emit();
            return false;
        }),
        false);
    d.view.signal_popup_menu().connect(
        GuardedR<bool>(false, [&d] {
            d.PopupMenu(0, gtk_get_current_event_time());
            return true;
        }),
        false);
    // GTK makes new Pango contexts on style, direction and screen changes, so antialiasing is
    // switched off again each time.
    d.view.signal_style_changed().connect(
        Guarded([&d](const Glib::RefPtr<Gtk::Style>&) { d.PatchFontOptions(); }), true);
    d.view.signal_direction_changed().connect(Guarded([&d](Gtk::TextDirection) { d.PatchFontOptions(); }), true);
    d.view.signal_screen_changed().connect(
        Guarded([&d](const Glib::RefPtr<Gdk::Screen>&) { d.PatchFontOptions(); }), true);
    d.view.signal_realize().connect(
        Guarded([&d] {
            d.PatchFontOptions();
            d.UpdateGutterWidth();
            // Claiming PRIMARY on every selection change costs a server round trip; the
            // selection is offered once per idle pass instead (see Sync).
            d.buffer->remove_selection_clipboard(Gtk::Clipboard::get(GDK_SELECTION_PRIMARY));
        }),
        true);
    // The view takes PRIMARY away again when it unrealizes.
    d.view.signal_unrealize().connect(
        Guarded([&d] { d.buffer->add_selection_clipboard(Gtk::Clipboard::get(GDK_SELECTION_PRIMARY)); }), false);

    // An empty view still has one mirror line, one change entry and one lexer state.
    d.store.SetText("");
    d.changes.assign(1, kUnchanged);
    d.states.Reset(nullptr, 1);
    d.UpdateGutterWidth();
}

CodeView::~CodeView() {
    // Pending callbacks and the C signal handlers point at the Impl; they are cut before it is
    // destroyed.
    d_->syncIdle.disconnect();
    d_->lexIdle.disconnect();
    d_->foldTimer.disconnect();
    d_->wordTimer.disconnect();
    d_->ctrlIdle.disconnect();
    g_signal_handlers_disconnect_by_data(d_->cbuf, d_.get());
    // Hands PRIMARY back to the buffer, as on unrealize.
    if (d_->view.get_realized()) d_->buffer->add_selection_clipboard(Gtk::Clipboard::get(GDK_SELECTION_PRIMARY));
}

// --- Text and lines ------------------------------------------------------------------------------

std::string CodeView::GetText() const { return d_->RealText(); }
void CodeView::SetText(const std::string& text) { d_->Load(text); }

// Each line ends with LF, so the loaded text has a trailing break.
void CodeView::SetLines(const std::vector<std::string>& lines) {
    std::string t;
    for (const auto& l : lines) {
        t += l;
        t += '\n';
    }
    d_->Load(t);
}

void CodeView::ReplaceText(const std::string& text) {
    // Converted to real text with LF breaks; a final LF goes to the store's trailing-break flag
    // instead of the buffer, where it would add an empty line.
    std::string body = ToBufferText(text).real;
    const bool trailing = !body.empty() && body.back() == '\n';
    if (trailing) body.pop_back();
    BeginUpdate();
    // Erase and insert form one undo step, so undo brings the old text back at once.
    d_->buffer->erase(d_->buffer->begin(), d_->buffer->end());
    d_->InsertReal(d_->buffer->begin(), body);
    d_->store.SetTrailingBreak(trailing);
    EndUpdate();
}

// An empty store still holds one line, reported as 0 lines.
int CodeView::LineCount() const { return d_->store.Empty() ? 0 : d_->store.Count(); }

std::string CodeView::Line(int index) const {
    if (index < 0 || index >= LineCount()) return {};
    return d_->RealLine(index);
}

std::vector<std::string> CodeView::Lines() const {
    if (d_->store.Empty()) return {};
    // Without tagged glyphs the mirror's lines are the real ones.
    if (!d_->specialsUsed) return d_->store.Lines();
    std::vector<std::string> v;
    v.reserve(static_cast<size_t>(d_->store.Count()));
    for (int i = 0; i < d_->store.Count(); ++i) v.push_back(d_->RealLine(i));
    return v;
}

void CodeView::SetLine(int index, const std::string& text) {
    if (index < 0 || index >= LineCount()) return;
    BeginUpdate();
    Gtk::TextIter a = d_->buffer->get_iter_at_line(index), b = a;
    if (!b.ends_line()) b.forward_to_line_end();
    // The line's text is replaced and its break kept.
    a = d_->buffer->erase(a, b);
    d_->InsertReal(a, text);
    EndUpdate();
}

void CodeView::InsertLine(int index, const std::string& text) {
    int n = LineCount();
    if (index < 0 || index > n) return;
    BeginUpdate();
    // Before an existing line: the text with its own break.
    if (index < n) {
        d_->InsertReal(d_->buffer->get_iter_at_line(index), text + "\n");
    } else if (n == 0) {
        d_->InsertReal(d_->buffer->end(), text);
        if (text.empty()) d_->store.SetTrailingBreak(true);
    } else {
        // At the end: a break after the last line, then the text.
        d_->InsertReal(d_->buffer->end(), "\n" + text);
    }
    EndUpdate();
}

void CodeView::AddLine(const std::string& text) { InsertLine(LineCount(), text); }

void CodeView::DeleteLine(int index) {
    int n = LineCount();
    if (index < 0 || index >= n) return;
    BeginUpdate();
    // Not the last line: the line and its break go.
    if (index + 1 < n) {
        d_->buffer->erase(d_->buffer->get_iter_at_line(index), d_->buffer->get_iter_at_line(index + 1));
    } else if (index > 0) {
        Gtk::TextIter a = d_->buffer->get_iter_at_line(index - 1);
        a.forward_to_line_end();
        d_->buffer->erase(a, d_->buffer->end());
    } else {
        // The only line: the buffer empties and the trailing break is dropped.
        d_->buffer->erase(d_->buffer->begin(), d_->buffer->end());
        d_->store.SetTrailingBreak(false);
    }
    EndUpdate();
}

bool CodeView::LinesCut() const { return d_->held.has_value(); }

size_t CodeView::ByteLength() const {
    // A held text counts its real bytes.
    if (d_->held) return d_->held->size();
    // With NUL stand-ins in the text the mirror's length is off; such files are rare.
    return d_->specialsUsed ? GetText().size() : d_->store.ByteLength();
}
bool CodeView::TrailingLineBreak() const {
    return d_->held ? !d_->held->empty() && d_->held->back() == '\n' : d_->store.TrailingBreak();
}
void CodeView::SetTrailingLineBreak(bool on) {
    // Ignored for a held text, whose trailing break comes from its real text.
    if (!d_->held) d_->store.SetTrailingBreak(on);
}

void CodeView::BeginUpdate() {
    // Only the outermost BeginUpdate clears changedInUpdate.
    if (d_->updateDepth++ == 0) d_->changedInUpdate = false;
    // An edit by the program is never typing, even of one character.
    d_->undo.Begin(false);
    d_->buffer->begin_user_action();
}

void CodeView::EndUpdate() {
    // An EndUpdate without BeginUpdate is ignored.
    if (d_->updateDepth == 0) return;
    d_->buffer->end_user_action();
    d_->undo.End();
    // Inner brackets only close their undo group and user action.
    if (--d_->updateDepth > 0) return;
    if (d_->foldTimerDue) d_->RestartFoldTimer();
    d_->SyncModified();
    if (d_->changedInUpdate) {
        d_->changedInUpdate = false;
        d_->UpdateGutterWidth();
        d_->change.emit();
    }
}

// --- Caret, selection, view ------------------------------------------------------------------------

int CodeView::CaretX() const { return d_->Caret().get_line_offset() + 1; }
// Both are 1-based: CaretX is the character offset in the line plus 1, CaretY the line plus 1.
int CodeView::CaretY() const { return d_->Caret().get_line() + 1; }
void CodeView::SetCaretX(int x) { SetCaret(CaretY(), x); }
void CodeView::SetCaretY(int y) { SetCaret(y, CaretX()); }

void CodeView::SetCaret(int line, int col) {
    int n = std::max(1, d_->store.Count());
    // Line and column are 1-based and clamped to the text: SetCaret(0, 99) on a 3-character first
    // line puts the caret after its third character.
    line = std::clamp(line, 1, n);
    Gtk::TextIter it = d_->buffer->get_iter_at_line(line - 1);
    Gtk::TextIter end = it;
    if (!end.ends_line()) end.forward_to_line_end();
    it.set_line_offset(std::clamp(col - 1, 0, end.get_line_offset()));
    d_->MoveCaret(it);
}

// Without a selection both bounds are the caret, so SelStart equals SelEnd.
int CodeView::SelStart() const {
    Gtk::TextIter a, b;
    d_->buffer->get_selection_bounds(a, b);
    return a.get_offset();
}

int CodeView::SelEnd() const {
    Gtk::TextIter a, b;
    d_->buffer->get_selection_bounds(a, b);
    return b.get_offset();
}

void CodeView::SetSelStart(int offset) { d_->MoveCaret(d_->buffer->get_iter_at_offset(std::max(0, offset))); }

// Keeps the selection start and sets the end, where the caret lands.
void CodeView::SetSelEnd(int offset) {
    Gtk::TextIter a, b;
    d_->buffer->get_selection_bounds(a, b);
    SetSelection(a.get_offset(), offset);
}

void CodeView::SetSelection(int start, int end) {
    Gtk::TextIter a = d_->buffer->get_iter_at_offset(std::max(0, start));
    Gtk::TextIter b = d_->buffer->get_iter_at_offset(std::max(0, end));
    // Folds are opened first; that changes tags, which invalidates iterators, so they are fetched
    // again from the same offsets.
    d_->Reveal(a.get_line());
    d_->Reveal(b.get_line());
    a = d_->buffer->get_iter_at_offset(std::max(0, start));
    b = d_->buffer->get_iter_at_offset(std::max(0, end));
    // The insert mark goes to end, so the caret sits at the selection's end and scrolling follows
    // it.
    d_->buffer->select_range(b, a);
    d_->ScrollCaretOnscreen();
}

void CodeView::SetSelectionLC(int line1, int col1, int line2, int col2) {
    auto at = [&](int line, int col) {
        int n = std::max(1, d_->store.Count());
        Gtk::TextIter it = d_->buffer->get_iter_at_line(std::clamp(line, 1, n) - 1);
        Gtk::TextIter end = it;
        if (!end.ends_line()) end.forward_to_line_end();
        it.set_line_offset(std::clamp(col - 1, 0, end.get_line_offset()));
        return it.get_offset();
    };
    SetSelection(at(line1, col1), at(line2, col2));
}

bool CodeView::SelAvail() const { return d_->buffer->get_has_selection(); }

std::string CodeView::SelText() const {
    Gtk::TextIter a, b;
    if (!d_->buffer->get_selection_bounds(a, b)) return {};
    return d_->RealSlice(d_->PosOf(a.gobj()), d_->PosOf(b.gobj()));
}

void CodeView::SetSelText(const std::string& text) {
    BeginUpdate();
    d_->buffer->erase_selection();
    d_->InsertReal(d_->Caret(), text);
    EndUpdate();
    d_->view.scroll_mark_onscreen(d_->buffer->get_insert());
}

void CodeView::InsertText(const std::string& text) { SetSelText(text); }

void CodeView::SelectAll() {
    d_->buffer->select_range(d_->buffer->end(), d_->buffer->begin());
}

void CodeView::SelectNone() { d_->buffer->place_cursor(d_->Caret()); }

void CodeView::SelectLineTrimmed(int y) {
    if (y < 1 || y > LineCount()) return;
    // Selects the line without its leading blanks and tabs; the caret ends at the line end.
    const std::string& s = d_->store[y - 1];
    int b = 0;
    while (b < static_cast<int>(s.size()) && (s[b] == ' ' || s[b] == '\t')) ++b;
    d_->Reveal(y - 1);
    d_->buffer->select_range(d_->buffer->get_iter_at_line_index(y - 1, static_cast<int>(s.size())),
                             d_->buffer->get_iter_at_line_index(y - 1, b));
}

std::string CodeView::WordAtCaret() const { return d_->WordAtCaret(); }
bool CodeView::SelectWordAtCaret() { return d_->SelectWord(); }

std::string CodeView::WordAt(int line, int col) const {
    if (line < 1 || line > LineCount()) return {};
    const std::string& s = d_->store[line - 1];
    // col is a 1-based character column, turned into a byte index for the lookup.
    return qavi::codeview::WordAt(s, Utf8ByteIndex(s, col - 1));
}

int CodeView::TopLine() const {
    Gdk::Rectangle r;
    d_->view.get_visible_rect(r);
    Gtk::TextIter it;
    int top = 0;
    d_->view.get_line_at_y(it, r.get_y(), top);
    // A line only partly visible at the top does not count.
    if (top < r.get_y()) {
        int y = 0, h = 0;
        d_->view.get_line_yrange(it, y, h);
        if (y + h / 2 < r.get_y()) it.forward_visible_line();
    }
    return it.get_line() + 1;
}

void CodeView::SetTopLine(int y) { d_->KeepLineAtTop(std::clamp(y, 1, std::max(1, d_->store.Count()))); }

void CodeView::JumpTo(int line, int col, int length) {
    line = std::clamp(line, 1, std::max(1, d_->store.Count()));
    d_->Reveal(line - 1);
    Gtk::TextIter it = d_->buffer->get_iter_at_line(line - 1);
    Gtk::TextIter end = it;
    if (!end.ends_line()) end.forward_to_line_end();
    const int last = end.get_line_offset();
    const int a = std::clamp(col - 1, 0, last);
    Gtk::TextIter from = it, to = it;
    from.set_line_offset(a);
    // The selection covers length characters from col, clamped to the line end.
    to.set_line_offset(std::clamp(a + std::max(0, length), a, last));
    // The caret moves without scrolling; the one scroll puts the line at the top.
    d_->buffer->select_range(to, from);
    d_->KeepLineAtTop(line);
}

int CodeView::LinesInWindow() const {
    Gdk::Rectangle r;
    d_->view.get_visible_rect(r);
    int y = 0, h = 0;
    d_->view.get_line_yrange(d_->buffer->begin(), y, h);
    // Rows of the first line's height that fit; 0 before the view is laid out.
    return h > 0 ? r.get_height() / h : 0;
}

void CodeView::ScrollCaretIntoView() { d_->ScrollCaretOnscreen(); }
void CodeView::SetFocus() { d_->view.grab_focus(); }
bool CodeView::Focused() const { return d_->view.has_focus(); }
void CodeView::SetReadOnly(bool on) {
    d_->readOnly = on;
    // A held text stays read-only even when the owner allows editing, and ReadOnly reports it so.
    d_->view.set_editable(!on && !d_->held);
}
bool CodeView::ReadOnly() const { return !d_->view.get_editable(); }

// --- Modified flag and undo ----------------------------------------------------------------------

bool CodeView::Modified() const { return d_->buffer->get_modified(); }

// SetModified(false) marks a save: the undo save point moves here and changed lines turn green.
void CodeView::SetModified(bool on) {
    if (!on) {
        d_->undo.MarkSaved();
        for (auto& c : d_->changes)
            if (c == kChangedNow) c = kChangedSaved;
        d_->savedChanges = d_->changes;
        if (auto w = d_->view.get_window(Gtk::TEXT_WINDOW_LEFT)) w->invalidate(false);
    }
    d_->buffer->set_modified(on);
}

void CodeView::Undo() {
    // No undo or redo while a group is open, such as inside an update bracket.
    if (ReadOnly() || d_->undo.InGroup()) return;
    if (const UndoGroup* g = d_->undo.Undo()) d_->Replay(*g, true);
}

void CodeView::Redo() {
    if (ReadOnly() || d_->undo.InGroup()) return;
    if (const UndoGroup* g = d_->undo.Redo()) d_->Replay(*g, false);
}

bool CodeView::CanUndo() const { return d_->undo.CanUndo(); }
bool CodeView::CanRedo() const { return d_->undo.CanRedo(); }

void CodeView::ClearUndo() {
    d_->undo.Clear(Modified());
}

int CodeView::LineChange(int index) const {
    if (index < 0 || index >= static_cast<int>(d_->changes.size())) return kUnchanged;
    return d_->changes[static_cast<size_t>(index)];
}

// --- Highlighting and markup ---------------------------------------------------------------------

void CodeView::SetHighlighter(HighlighterKind kind) { d_->SetHighlighter(kind); }
HighlighterKind CodeView::Highlighter() const { return d_->kind; }

void CodeView::SetActiveLineHighlight(bool on) {
    d_->activeLine = on;
    d_->view.queue_draw();
}

bool CodeView::ActiveLineHighlight() const { return d_->activeLine; }

void CodeView::SetShowSpecialChars(bool on) {
    d_->specialChars = on;
    d_->view.queue_draw();
}

void CodeView::SetHighlightWord(bool on) {
    d_->highlightWord = on;
    if (!on) d_->markedWord.clear();
    else d_->markedWord = d_->WordAtCaret();
    d_->view.queue_draw();
}

bool CodeView::HighlightWord() const { return d_->highlightWord; }

// --- Folding -------------------------------------------------------------------------------------

void CodeView::FoldAll() {
    // The ranges are brought up to date first; the tags are only reapplied when the model changed.
    d_->EnsureFoldRanges();
    if (d_->folds.FoldAll()) d_->ApplyFolds();
    d_->KeepCaretVisible();
}

void CodeView::UnfoldAll() {
    d_->EnsureFoldRanges();
    if (d_->folds.UnfoldAll()) d_->ApplyFolds();
}

void CodeView::FoldLevel(int n) {
    d_->EnsureFoldRanges();
    if (d_->folds.FoldLevel(n)) d_->ApplyFolds();
    d_->KeepCaretVisible();
}

std::optional<FoldRange> CodeView::FoldRangeAt(int line) const {
    d_->EnsureFoldRanges();
    int k = d_->folds.InnermostAt(line);
    if (k < 0) return std::nullopt;
    return d_->folds.Ranges()[static_cast<size_t>(k)];
}

void CodeView::ToggleFold(int line) {
    d_->EnsureFoldRanges();
    int k = d_->folds.StartingAt(line);
    // Not a range's first line: the innermost range around the line is taken.
    if (k < 0) k = d_->folds.InnermostAt(line);
    if (k < 0) return;
    d_->folds.SetFolded(static_cast<size_t>(k), !d_->folds.Folded(static_cast<size_t>(k)));
    d_->ApplyFolds();
    d_->KeepCaretVisible();
}

void CodeView::Fold(int line) {
    d_->EnsureFoldRanges();
    int k = d_->folds.StartingAt(line);
    if (k < 0) k = d_->folds.InnermostAt(line);
    if (k >= 0 && d_->folds.SetFolded(static_cast<size_t>(k), true)) {
        d_->ApplyFolds();
        d_->KeepCaretVisible();
    }
}

void CodeView::Unfold(int line) {
    d_->EnsureFoldRanges();
    int k = d_->folds.StartingAt(line);
    if (k < 0) k = d_->folds.InnermostAt(line);
    if (k >= 0 && d_->folds.SetFolded(static_cast<size_t>(k), false)) d_->ApplyFolds();
}

// True while any idle or timer callback is still queued.
bool CodeView::WorkPending() const {
    for (const sigc::connection* c : {&d_->syncIdle, &d_->lexIdle, &d_->foldTimer, &d_->wordTimer, &d_->ctrlIdle})
        if (c->connected()) return true;
    return false;
}

bool CodeView::IsFolded(int line) const {
    d_->EnsureFoldRanges();
    int k = d_->folds.StartingAt(line);
    return k >= 0 && d_->folds.Folded(static_cast<size_t>(k));
}

bool CodeView::IsLineHidden(int line) const {
    d_->EnsureFoldRanges();
    return d_->folds.IsHidden(line);
}

std::vector<FoldRange> CodeView::FoldRanges() const {
    d_->EnsureFoldRanges();
    return d_->folds.Ranges();
}

std::string CodeView::GetFoldState() const {
    d_->EnsureFoldRanges();
    return d_->folds.State();
}

void CodeView::SetFoldState(const std::string& state) {
    // Right after loading the ranges are not computed yet: the state waits for them (the
    // fold timer of the load computes them soon; every query computes them at once).
    if (d_->foldRangesStale && d_->foldTimer.connected()) {
        d_->pendingFoldState = state;
        return;
    }
    d_->EnsureFoldRanges();
    d_->folds.SetState(state);
    d_->ApplyFolds();
    d_->KeepCaretVisible();
}

// --- Bookmarks -----------------------------------------------------------------------------------

void CodeView::SetBookmark(int n, int line, int col) {
    if (n < 0 || n > 9 || line < 1 || line > std::max(1, LineCount())) return;
    Gtk::TextIter it = d_->buffer->get_iter_at_line(line - 1);
    Gtk::TextIter end = it;
    if (!end.ends_line()) end.forward_to_line_end();
    it.set_line_offset(std::clamp(col - 1, 0, end.get_line_offset()));
    if (d_->bookmarks[n]) d_->buffer->delete_mark(d_->bookmarks[n]);
    // Left gravity: text typed at the mark goes after it, and the mark moves with its line under
    // edits.
    d_->bookmarks[n] = d_->buffer->create_mark(it, true);
    auto w = d_->view.get_window(Gtk::TEXT_WINDOW_LEFT);
    if (w) w->invalidate(false);
}

void CodeView::ClearBookmark(int n) {
    if (n < 0 || n > 9 || !d_->bookmarks[n]) return;
    d_->buffer->delete_mark(d_->bookmarks[n]);
    d_->bookmarks[n].reset();
    auto w = d_->view.get_window(Gtk::TEXT_WINDOW_LEFT);
    if (w) w->invalidate(false);
}

int CodeView::BookmarkLine(int n) const {
    // 0 means not set; lines are 1-based.
    if (n < 0 || n > 9 || !d_->bookmarks[n]) return 0;
    return d_->bookmarks[n]->get_iter().get_line() + 1;
}

void CodeView::ClearAllBookmarks() {
    for (int n = 0; n < 10; ++n) ClearBookmark(n);
}

// --- Search and replace --------------------------------------------------------------------------

int CodeView::SearchReplace(const std::string& search, const std::string& replace, SearchOptions options) {
    Impl& d = *d_;
    // An empty search finds nothing; the result counts hits or replacements.
    if (search.empty()) return 0;
    TextPos from = d.CaretPos();
    const auto& lines = d.store.Lines();
    auto hitIters = [&](const SearchHit& h) {
        Gtk::TextIter a = d.buffer->get_iter_at_line_index(h.line, h.col), b = a;
        b.set_line_index(h.col + h.length);
        return std::pair(a, b);
    };
    // The pattern is put into buffer form, so its breaks and special characters match the mirror's
    // text.
    std::string pattern = ToBufferText(search).text;
    if (options & ssoReplaceAll) {
        if (ReadOnly()) return 0;
        std::vector<SearchHit> hits = qavi::codeview::FindAll(lines, from, pattern, options);
        if (hits.empty()) return 0;
        BeginUpdate();
        Glib::RefPtr<Gtk::TextMark> after;
        // Replaced from the last hit backwards, so earlier hits keep their positions; the first
        // mark made, after the last hit, moves with the text and gives the final caret.
        for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
            auto [a, b] = hitIters(*it);
            a = d.buffer->erase(a, b);
            a = d.InsertReal(a, replace);
            if (!after) after = d.buffer->create_mark(a, false);
        }
        EndUpdate();
        Gtk::TextIter end = after->get_iter();
        d.buffer->delete_mark(after);
        d.MoveCaret(end);
        return static_cast<int>(hits.size());
    }
    std::optional<SearchHit> hit = FindNext(lines, from, pattern, options);
    if (!hit) return 0;
    // Replace acts on the next hit only and leaves the caret after the new text.
    if (options & ssoReplace) {
        if (ReadOnly()) return 0;
        BeginUpdate();
        auto [a, b] = hitIters(*hit);
        a = d.buffer->erase(a, b);
        a = d.InsertReal(a, replace);
        EndUpdate();
        d.MoveCaret(a);
        return 1;
    }
    // A plain search selects the hit, with the caret at its end.
    d.Reveal(hit->line);
    auto [a, b] = hitIters(*hit);
    d.buffer->select_range(b, a);
    d.view.scroll_mark_onscreen(d.buffer->get_insert());
    return 1;
}

std::vector<SearchHit> CodeView::FindAll(const std::string& search, SearchOptions options, bool fromCaret) const {
    // From the caret or the text start; the search runs on the mirror's lines, so hits are byte
    // positions there.
    TextPos from = fromCaret ? d_->CaretPos() : TextPos{};
    std::string pattern = ToBufferText(search).text;
    return qavi::codeview::FindAll(d_->store.Lines(), from, pattern, options);
}

int CodeView::HitSelStart(const SearchHit& hit) const {
    // A hit's byte column turned into the buffer's character offset.
    return d_->IterAt({hit.line, hit.col}).get_offset();
}

void CodeView::SelectHit(const SearchHit& hit) {
    d_->Reveal(hit.line);
    Gtk::TextIter a = d_->IterAt({hit.line, hit.col}), b = d_->IterAt({hit.line, hit.col + hit.length});
    d_->buffer->select_range(b, a);
    d_->ScrollCaretOnscreen();
}

// --- Clipboard -----------------------------------------------------------------------------------

void CodeView::CutToClipboard() { d_->buffer->cut_clipboard(Gtk::Clipboard::get(), d_->view.get_editable()); }
void CodeView::CopyToClipboard() { d_->buffer->copy_clipboard(Gtk::Clipboard::get()); }
// The pasted text passes the insert handler, which converts breaks and special characters; a
// read-only view takes no paste.
void CodeView::PasteFromClipboard() {
    d_->buffer->paste_clipboard(Gtk::Clipboard::get(), d_->view.get_editable());
}

// --- Parts and signals ---------------------------------------------------------------------------

Gtk::TextView& CodeView::View() { return d_->view; }
Gtk::Menu& CodeView::ContextMenu() { return d_->menu; }
sigc::signal<void>& CodeView::signal_change() { return d_->change; }
sigc::signal<void>& CodeView::signal_modified_changed() { return d_->modifiedChanged; }
sigc::signal<void>& CodeView::signal_caret_moved() { return d_->caretMoved; }
sigc::signal<void>& CodeView::signal_focus_in() { return d_->focusIn; }
sigc::signal<void, bool>& CodeView::signal_double_click() { return d_->doubleClick; }
sigc::signal<void, const std::string&>& CodeView::signal_ctrl_mouse_up() { return d_->ctrlMouseUp; }
sigc::signal<void, int, int, bool>& CodeView::signal_mouse_move() { return d_->mouseMove; }
sigc::signal<bool, guint, guint>& CodeView::signal_key_down() { return d_->keyDown; }
sigc::signal<void, guint, guint>& CodeView::signal_key_up() { return d_->keyUp; }
sigc::signal<void>& CodeView::signal_context_menu() { return d_->contextMenu; }

}  // namespace qavi::codeview
