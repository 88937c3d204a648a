/*
 * Keeps user lists as trees of owned nodes, writes them to a binary list file and reads them back,
 * and turns entry records and their PNG pictures into text and back. Each node owns its children
 * through unique_ptr and keeps a raw parent pointer, while the model owns the roots; deleting,
 * replacing and destroying go through ReleaseFlat, so deep trees are freed without recursion.
 * EncodeTreeList walks the tree in pre-order and writes little-endian integers and UTF-16LE
 * strings. DecodeTreeList rebuilds nesting from the stored levels into a fresh model and swaps it
 * in only after every byte has been used. LoadTreeFromFile adds file reading to this and reports
 * entries whose damaged picture was dropped.
 */
#include "projects/TreeListFile.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "common/FileUtil.h"
#include "common/TextEncoding.h"
#include "common/uCommon.h"

namespace qavi {

// ---------------------------------------------------------------- tree model

int TTreeNode::Level() const {
    // Counts ancestors by walking parent pointers, so a grandchild of a root gives 2; the cost
    // grows with depth.
    int l = 0;
    for (const TTreeNode* p = parent_; p; p = p->parent_) ++l;
    return l;
}

// Searches the parent's child list in order; a root, or a node not found there, gives 0.
size_t TTreeNode::Index() const {
    if (!parent_) return 0;  // callers use the model's sibling list for roots
    for (size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i].get() == this) return i;
    return 0;
}

// The walk starts at this node, so a node counts as its own descendant; Move relies on that to
// refuse putting a node under itself.
bool TTreeNode::IsSelfOrDescendantOf(const TTreeNode* other) const {
    for (const TTreeNode* p = this; p; p = p->parent_)
        if (p == other) return true;
    return false;
}

TTreeNode* TTreeNode::AddChild(std::string text, int imageIndex) {
    return InsertChild(children_.size(), std::move(text), imageIndex);
}

// The position is clamped, so with 3 children a pos of 9 inserts at 3. The returned pointer stays
// valid while the vector shifts, because only the unique_ptr moves.
TTreeNode* TTreeNode::InsertChild(size_t pos, std::string text, int imageIndex) {
    auto n = std::make_unique<TTreeNode>();
    n->Text = std::move(text);
    n->ImageIndex = imageIndex;
    n->parent_ = this;
    pos = std::min(pos, children_.size());
    return children_.insert(children_.begin() + static_cast<ptrdiff_t>(pos), std::move(n))->get();
}

// Only the unique_ptrs move, so the nodes and their parent pointers stay as they were.
TTreeModel::TTreeModel(TTreeModel&& o) noexcept : roots_(std::move(o.roots_)) {}

// The current nodes are freed flat before the other model's roots are taken over; moving a model
// onto itself changes nothing.
TTreeModel& TTreeModel::operator=(TTreeModel&& o) noexcept {
    if (this != &o) {
        ReleaseFlat(roots_);
        roots_ = std::move(o.roots_);
    }
    return *this;
}

TTreeModel::~TTreeModel() { ReleaseFlat(roots_); }

void TTreeModel::Clear() { ReleaseFlat(roots_); }

TTreeNode* TTreeModel::AddRoot(std::string text, int imageIndex) {
    return InsertRoot(roots_.size(), std::move(text), imageIndex);
}

// A new root keeps a null parent_, and a null parent_ is what marks a node as a root everywhere
// else.
TTreeNode* TTreeModel::InsertRoot(size_t pos, std::string text, int imageIndex) {
    auto n = std::make_unique<TTreeNode>();
    n->Text = std::move(text);
    n->ImageIndex = imageIndex;
    pos = std::min(pos, roots_.size());
    return roots_.insert(roots_.begin() + static_cast<ptrdiff_t>(pos), std::move(n))->get();
}

// The new node goes to the end of sibling's list, not directly after sibling; a null sibling or a
// root sibling adds a new last root.
TTreeNode* TTreeModel::AddSibling(TTreeNode* sibling, std::string text, int imageIndex) {
    if (sibling && sibling->Parent()) return sibling->Parent()->AddChild(std::move(text), imageIndex);
    return AddRoot(std::move(text), imageIndex);
}

void TTreeModel::ForEach(const std::function<void(TTreeNode&)>& f) const {
    ForEachLevel([&](TTreeNode& n, int) { f(n); });
}

// The callback must not delete nodes or change sibling lists during the walk, because the stack
// holds pointers into those lists and indexes into them.
void TTreeModel::ForEachLevel(const std::function<void(TTreeNode&, int)>& f) const {
    // Explicit stack of (list, next index) pairs: pre-order without recursion.
    std::vector<std::pair<const std::vector<std::unique_ptr<TTreeNode>>*, size_t>> stack;
    stack.emplace_back(&roots_, 0);
    while (!stack.empty()) {
        // The index is advanced before emplace_back can reallocate the stack, so these references
        // are never used after they may have become invalid.
        auto& [list, i] = stack.back();
        if (i >= list->size()) {
            stack.pop_back();
            continue;
        }
        TTreeNode* n = (*list)[i++].get();
        // The level is the stack depth minus one: roots are reported at 0, and each node comes
        // before its children.
        f(*n, static_cast<int>(stack.size()) - 1);
        if (!n->Children().empty()) stack.emplace_back(&n->Children(), 0);
    }
}

// Holds raw pointers in pre-order; they stay valid only until the nodes are deleted or the model
// is cleared.
std::vector<TTreeNode*> TTreeModel::Items() const {
    std::vector<TTreeNode*> out;
    ForEach([&](TTreeNode& n) { out.push_back(&n); });
    return out;
}

// Walks the whole tree on each call.
size_t TTreeModel::ItemCount() const {
    size_t c = 0;
    ForEach([&](TTreeNode&) { ++c; });
    return c;
}

// Climbs to the topmost ancestor and checks that it is one of this model's roots, so a node of
// another model or a null node gives false.
bool TTreeModel::Contains(const TTreeNode* node) const {
    if (!node) return false;
    const TTreeNode* r = node;
    while (r->Parent()) r = r->Parent();
    return std::any_of(roots_.begin(), roots_.end(), [&](const auto& p) { return p.get() == r; });
}

// node must be non-null; a root's sibling list is this model's own root list.
std::vector<std::unique_ptr<TTreeNode>>& TTreeModel::SiblingsOf(TTreeNode* node) {
    return node->parent_ ? node->parent_->children_ : roots_;
}

// Nodes outside this tree are ignored. The subtree is moved into a local list before the erase, so
// ReleaseFlat frees it without a recursive destructor chain. Pointers to the node or any
// descendant dangle afterwards.
void TTreeModel::Delete(TTreeNode* node) {
    if (!Contains(node)) return;
    auto& list = SiblingsOf(node);
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == node; });
    std::vector<std::unique_ptr<TTreeNode>> gone;
    gone.push_back(std::move(*it));
    list.erase(it);
    ReleaseFlat(gone);
}

// newParent null means the root list; both checks run before anything is taken out, so a refused
// move leaves the tree untouched.
bool TTreeModel::Move(TTreeNode* node, TTreeNode* newParent, size_t pos) {
    if (!Contains(node)) return false;
    if (newParent && (!Contains(newParent) || newParent->IsSelfOrDescendantOf(node))) return false;
    auto& from = SiblingsOf(node);
    auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == node; });
    // The old index is taken before the erase, because the same-list correction below needs it.
    size_t oldIndex = static_cast<size_t>(it - from.begin());
    std::unique_ptr<TTreeNode> keep = std::move(*it);
    from.erase(it);
    auto& to = newParent ? newParent->children_ : roots_;
    // Within one list the erase shifts later nodes one place left, so pos is reduced to still mean
    // before the node that was at pos. For A B C D, moving A to pos 3 leaves B C D with pos 2,
    // which gives B C A D.
    if (&to == &from && pos > oldIndex) --pos;
    pos = std::min(pos, to.size());
    // Only the moved node gets a new parent pointer; its descendants still point into its own
    // subtree.
    keep->parent_ = newParent;
    to.insert(to.begin() + static_cast<ptrdiff_t>(pos), std::move(keep));
    return true;
}

// Inside ReleaseFlat a node's children have already been moved out, so this call finds an empty
// list and the destructors do not recurse.
TTreeNode::~TTreeNode() { TTreeModel::ReleaseFlat(children_); }

// The moved-from vector is cleared explicitly so the caller's list is empty afterwards. Each node
// loses its children to pending before it is destroyed, so pending grows with the width of the
// tree rather than the call stack with its depth.
void TTreeModel::ReleaseFlat(std::vector<std::unique_ptr<TTreeNode>>& list) {
    std::vector<std::unique_ptr<TTreeNode>> pending = std::move(list);
    list.clear();
    while (!pending.empty()) {
        std::unique_ptr<TTreeNode> n = std::move(pending.back());
        pending.pop_back();
        for (auto& c : n->children_) pending.push_back(std::move(c));
        n->children_.clear();
    }
}

// Collects the chain from the node up to its root, then joins it from the root down with
// backslashes: root A with child B gives "A\B".
std::string NodePath(const TTreeNode* node) {
    if (!node) return {};
    std::vector<const TTreeNode*> chain;
    for (const TTreeNode* p = node; p; p = p->Parent()) chain.push_back(p);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // A separator goes before every part but the first, even when earlier texts are empty, so
        // an empty root text with child "a" gives "\a".
        if (!out.empty() || it != chain.rbegin()) out += '\\';
        out += (*it)->Text;
    }
    return out;
}

// Builds the path of every node and keeps the first match in pre-order, so of two siblings with
// the same text only the earlier one is ever found.
TTreeNode* FindNodeByPath(const TTreeModel& tree, std::string_view path) {
    TTreeNode* found = nullptr;
    tree.ForEach([&](TTreeNode& n) {
        if (!found && NodePath(&n) == path) found = &n;
    });
    return found;
}

// ---------------------------------------------------------------- UTF-16LE

namespace {

// Writes the low 16 bits low byte first; higher bits are dropped, so callers pass single UTF-16
// units.
void PutUnit(std::string& out, uint32_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>((u >> 8) & 0xFF);
}

// Invalid UTF-8 sequences become U+FFFD; NUL characters are kept.
std::string Utf8ToUtf16Le(std::string_view s) {
    // Reserving twice the input size covers ASCII exactly; longer sequences give no more bytes
    // than they take.
    std::string out;
    out.reserve(s.size() * 2);
    size_t i = 0;
    while (i < s.size()) {
        // Lead bytes 0xC0, 0xC1, 0xF5 and above, and stray continuation bytes get no length class
        // and stay U+FFFD. The min values reject overlong forms.
        auto c = static_cast<uint8_t>(s[i]);
        uint32_t cp = 0xFFFD, min = 0;
        size_t extra = 0;
        if (c < 0x80) { cp = c; }
        else if (c >= 0xC2 && c < 0xE0) { cp = c & 0x1F; extra = 1; min = 0x80; }
        else if (c >= 0xE0 && c < 0xF0) { cp = c & 0x0F; extra = 2; min = 0x800; }
        else if (c >= 0xF0 && c < 0xF5) { cp = c & 0x07; extra = 3; min = 0x10000; }
        size_t k = 0;
        // Takes continuation bytes only while they are present and have the form 10xxxxxx.
        for (; k < extra && i + 1 + k < s.size(); ++k) {
            auto cc = static_cast<uint8_t>(s[i + 1 + k]);
            if ((cc & 0xC0) != 0x80) break;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // For a cut sequence, only the lead byte and the good continuation bytes are used, so the
        // byte that broke it is decoded again: E2 82 41 gives U+FFFD then 'A'. An overlong or
        // surrogate form, such as E0 80 80, uses the whole sequence.
        if (k < extra || (extra && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))) {
            cp = 0xFFFD;
            i += 1 + k;
        } else {
            i += 1 + extra;
        }
        // A byte without a length class uses one byte and gives U+FFFD.
        if (c >= 0x80 && extra == 0) cp = 0xFFFD;
        // Code points above the BMP become a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
        // which gives D83D then DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            PutUnit(out, 0xD800 + (cp >> 10));
            PutUnit(out, 0xDC00 + (cp & 0x3FF));
        } else {
            PutUnit(out, cp);
        }
    }
    return out;
}

// Little-endian two's complement, so -1 is written as four 0xFF bytes.
void PutInt(std::string& out, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) out += static_cast<char>((u >> (8 * k)) & 0xFF);
}

// The prefix counts UTF-16 bytes, not characters: "ab" gives length 4 then 61 00 62 00, and this
// even length is what String checks for.
void PutString(std::string& out, std::string_view utf8) {
    std::string w = Utf8ToUtf16Le(utf8);
    PutInt(out, static_cast<int32_t>(w.size()));
    out += w;
}

// Reads integers and strings, checked against the bytes present.
class ByteReader {
public:
    explicit ByteReader(std::string_view b) : b_(b) {}
    // pos_ never passes the end, because every read checks Left() first.
    size_t Left() const { return b_.size() - pos_; }
    int32_t Int() {
        if (Left() < 4) throw TreeListError("Die Datei ist unvollständig.");
        uint32_t u = 0;
        for (int k = 0; k < 4; ++k) u |= static_cast<uint32_t>(static_cast<uint8_t>(b_[pos_ + k])) << (8 * k);
        pos_ += 4;
        return static_cast<int32_t>(u);
    }
    std::string String() {
        int32_t len = Int();
        // Each UTF-16 unit takes two bytes, so an odd byte count cannot be a valid text.
        if (len < 0 || len % 2 != 0) throw TreeListError("Die Datei enthält eine ungültige Textlänge.");
        if (static_cast<size_t>(len) > Left()) throw TreeListError("Die Datei ist unvollständig.");
        // Even length; a lone surrogate becomes U+FFFD.
        std::string out = ConvertToUtf8(b_.substr(pos_, static_cast<size_t>(len)), kEncUcs2Le);
        pos_ += static_cast<size_t>(len);
        return out;
    }

private:
    std::string_view b_;
    size_t pos_ = 0;
};

// Separates the fields of a record line.
constexpr char kSep = '\x01';

}  // namespace

// ---------------------------------------------------------------- pictures

namespace {

// The signature that every PNG starts with; it is compared both here and in picture data that
// carries no size prefix.
constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
// Written before the PNG in picture data; on reading, two other class names are accepted as well.
constexpr std::string_view kPngClass = "TPortableNetworkGraphic";
// Upper limit for the width and the height that IsValidPng reads from IHDR.
constexpr uint32_t kMaxPictureSide = 1024;

// The caller must make sure that four bytes exist at the offset.
uint32_t BigEndian32(std::string_view b, size_t at) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<uint8_t>(b[at + k]);
    return v;
}

TreeListError BadPicture() { return TreeListError("Die Bilddaten eines Eintrags sind ungültig."); }

// The first character must be a letter or underscore; digits and dots may follow, so
// "Picture.Data" passes but "1x" and ".a" do not.
bool IsIdent(std::string_view s) {
    if (s.empty()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
                  (i > 0 && ((c >= '0' && c <= '9') || c == '.'));
        if (!ok) return false;
    }
    return true;
}

// A one-line value of a plain property: number, identifier or quoted string.
bool IsPlainValue(std::string_view v) {
    // A quoted value only needs quotes at both ends. A leading minus needs digits after it: "-12"
    // passes, while "-" falls through to IsIdent and fails.
    if (v.empty()) return false;
    if (v.front() == '\'') return v.size() >= 2 && v.back() == '\'';
    size_t i = (v.front() == '-') ? 1 : 0;
    if (i < v.size() && std::all_of(v.begin() + static_cast<ptrdiff_t>(i), v.end(),
                                    [](char c) { return c >= '0' && c <= '9'; }))
        return true;
    return IsIdent(v);
}

// Returns -1 for any other character, which the hex decoder treats as damage.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// The table-driven CRC-32 that PNG chunks carry; the table is built once, on the first call.
static uint32_t Crc32(std::string_view b) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char x : b) c = table[(c ^ x) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Chunks with correct lengths and check sums, from IHDR to a final IEND at the very end.
static bool PngChunksSound(std::string_view b) {
    // Chunks start after the eight signature bytes.
    size_t pos = 8;
    bool first = true;
    // Each chunk needs at least 12 bytes for its length, type and check sum.
    while (pos + 12 <= b.size()) {
        uint32_t len = BigEndian32(b, pos);
        // The limit is written as a subtraction so a huge length cannot overflow pos; the loop
        // condition keeps the subtraction from going below zero.
        if (len > b.size() - pos - 12) return false;
        std::string_view type = b.substr(pos + 4, 4);
        if (first && type != "IHDR") return false;
        first = false;
        // The check sum covers the type and the data but not the length field.
        if (Crc32(b.substr(pos + 4, 4 + len)) != BigEndian32(b, pos + 8 + len)) return false;
        pos += 12 + len;
        // IEND must end the bytes exactly, so any trailing data is rejected.
        if (type == "IEND") return pos == b.size();
    }
    return false;
}

// 33 bytes is the signature (8) plus an IHDR chunk of 4+4+13+4, the least this check accepts.
bool IsValidPng(const std::string& bytes) {
    if (bytes.size() < 33 || bytes.compare(0, 8, kPngSignature) != 0) return false;
    if (!PngChunksSound(bytes)) return false;
    // Width and height are read from offsets 16 and 20, inside the IHDR data, which the checks
    // above put in range.
    uint32_t w = BigEndian32(bytes, 16), h = BigEndian32(bytes, 20);
    if (w == 0 || h == 0 || w > kMaxPictureSide || h > kMaxPictureSide) return false;
    // The final test is a real decode; the loader is released on every path once it exists.
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) return false;
    bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()),
                                      bytes.size(), nullptr);
    // close runs even when write failed, so the loader is always finished before it is released.
    ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
    ok = ok && gdk_pixbuf_loader_get_pixbuf(loader) != nullptr;
    g_object_unref(loader);
    return ok;
}

// The data is a class-name length byte, the class name, a little-endian PNG size and the PNG,
// written as 64 hex digits per line inside braces. A 100-byte PNG gives 1+23+4+100 = 128 bytes, or
// four lines.
std::string ComponentToString(const std::string& png) {
    std::string data;
    data += static_cast<char>(kPngClass.size());
    data += kPngClass;
    PutInt(data, static_cast<int32_t>(png.size()));
    data += png;
    static const char* hex = "0123456789ABCDEF";
    std::string out = "object TImage\n  Left = 0\n  Top = 0\n  Width = 32\n  Height = 32\n"
                      "  Picture.Data = {";
    for (size_t i = 0; i < data.size(); ++i) {
        if (i % 32 == 0) out += "\n    ";
        auto b = static_cast<uint8_t>(data[i]);
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    out += "}\nend\n";
    return out;
}

// Accepts blank lines, one "object [Name:] TImage" header, plain property lines, exactly one
// Picture.Data block, then "end" with only blank lines after it. A nested object line has no '='
// and is rejected.
std::string StringToComponent(const std::string& text) {
    std::vector<std::string> lines = SplitLines(text);
    size_t i = 0;
    auto skipBlank = [&] {
        while (i < lines.size() && Trim(lines[i]).empty()) ++i;
    };
    skipBlank();
    if (i >= lines.size()) throw BadPicture();
    {
        std::string head = Trim(lines[i++]);
        if (!StartsWith(head, "object ")) throw BadPicture();
        // Skips the seven characters of "object ".
        std::string rest = Trim(head.substr(7));
        std::string cls = rest;
        size_t colon = rest.find(':');
        if (colon != std::string::npos) {
            std::string name = Trim(rest.substr(0, colon));
            if (!name.empty() && !IsIdent(name)) throw BadPicture();
            cls = Trim(rest.substr(colon + 1));
        }
        if (!SameTextNoCase(cls, "TImage")) throw BadPicture();
    }
    std::string hexText;
    bool haveData = false, ended = false;
    while (i < lines.size()) {
        std::string line = Trim(lines[i++]);
        if (line.empty()) continue;
        if (line == "end") {
            ended = true;
            break;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) throw BadPicture();
        std::string key = Trim(line.substr(0, eq));
        std::string value = Trim(line.substr(eq + 1));
        if (!IsIdent(key)) throw BadPicture();
        if (key != "Picture.Data") {
            if (!IsPlainValue(value)) throw BadPicture();
            continue;
        }
        // A second Picture.Data, or one not opened by a brace, is damage.
        if (haveData || value.empty() || value.front() != '{') throw BadPicture();
        haveData = true;
        std::string chunk = value.substr(1);
        // The hex text may run over several lines up to the closing brace; anything after the
        // brace on that line is damage, and running out of lines first is damage too.
        for (;;) {
            size_t close = chunk.find('}');
            hexText += chunk.substr(0, close);
            if (close != std::string::npos) {
                if (!Trim(chunk.substr(close + 1)).empty()) throw BadPicture();
                break;
            }
            if (i >= lines.size()) throw BadPicture();
            chunk = Trim(lines[i++]);
        }
    }
    if (!ended || !haveData) throw BadPicture();
    skipBlank();
    if (i < lines.size()) throw BadPicture();

    std::string data;
    data.reserve(hexText.size() / 2);
    int high = -1;
    // Spaces and tabs are skipped, and digits pair as high then low nibble; an odd digit count is
    // rejected after the loop.
    for (char c : hexText) {
        if (c == ' ' || c == '\t') continue;
        int d = HexDigit(c);
        if (d < 0) throw BadPicture();
        if (high < 0) {
            high = d;
        } else {
            data += static_cast<char>(high * 16 + d);
            high = -1;
        }
    }
    if (high >= 0 || data.empty()) throw BadPicture();
    // The first byte gives the class name length, which must fit within the data.
    size_t nameLen = static_cast<uint8_t>(data[0]);
    if (1 + nameLen > data.size()) throw BadPicture();
    std::string cls = data.substr(1, nameLen);
    if (cls != kPngClass && cls != "TPngImage" && cls != "TPNGObject") throw BadPicture();
    std::string rest = data.substr(1 + nameLen);
    std::string png;
    // The rest is either a bare PNG starting with its signature or a four-byte size followed by
    // exactly that many bytes: 104 bytes need a size of 100.
    if (rest.compare(0, kPngSignature.size(), kPngSignature) == 0) {
        png = std::move(rest);
    } else {
        if (rest.size() < 4) throw BadPicture();
        uint32_t size = 0;
        for (int k = 0; k < 4; ++k) size |= static_cast<uint32_t>(static_cast<uint8_t>(rest[k])) << (8 * k);
        if (size != rest.size() - 4) throw BadPicture();
        png = rest.substr(4);
    }
    // Even well-formed data must pass the full PNG check, decoding included.
    if (!IsValidPng(png)) throw BadPicture();
    return png;
}

// ---------------------------------------------------------------- record lines

std::string DataInfoToLine(const TDataInfo* d) {
    // Fields are written in the order ProjectFile, DevVersion, FrameWork, Info, which
    // LineToDataInfo reads back by position.
    if (!d) return {};
    std::string line = JoinStrings({d->ProjectFile, d->DevVersion, d->FrameWork, d->Info},
                                   std::string(1, kSep));
    // The picture field is added only when there is a picture. Its text holds line breaks, which
    // the length-prefixed string in the list file keeps as they are.
    if (!d->Image.empty()) line += kSep + ComponentToString(d->Image);
    return line;
}

std::unique_ptr<TDataInfo> LineToDataInfo(const std::string& line) {
    // An empty line gives no data object, so an entry saved with an empty record reads back
    // without data.
    if (line.empty()) return nullptr;
    auto d = std::make_unique<TDataInfo>();
    d->ProjectFile = GetToken(kSep, line, 1);
    d->DevVersion = GetToken(kSep, line, 2);
    d->FrameWork = GetToken(kSep, line, 3);
    d->Info = GetToken(kSep, line, 4);
    std::string pic = GetToken(kSep, line, 5);
    // A blank picture field means no picture. A damaged one leaves Image empty and only marks the
    // entry.
    if (!Trim(pic).empty()) {
        try {
            d->Image = StringToComponent(pic);
        } catch (const TreeListError&) {
            d->PictureDropped = true;
        }
    }
    return d;
}

std::string FileLinkInfoToLine(const TFileLinkInfo* d) {
    if (!d) return {};
    return JoinStrings({d->FileName, d->Description, d->Info}, std::string(1, kSep));
}

std::unique_ptr<TFileLinkInfo> LineToFileLinkInfo(const std::string& line) {
    if (line.empty()) return nullptr;
    auto d = std::make_unique<TFileLinkInfo>();
    d->FileName = GetToken(kSep, line, 1);
    d->Description = GetToken(kSep, line, 2);
    d->Info = GetToken(kSep, line, 3);
    return d;
}

// Data of the other entry type casts to null and is written as an empty line.
std::string ProjectRecord(const TNodeData* d) {
    return DataInfoToLine(dynamic_cast<const TDataInfo*>(d));
}

std::unique_ptr<TNodeData> ParseProjectRecord(const std::string& line) { return LineToDataInfo(line); }

std::string FileLinkRecord(const TNodeData* d) {
    return FileLinkInfoToLine(dynamic_cast<const TFileLinkInfo*>(d));
}

std::unique_ptr<TNodeData> ParseFileLinkRecord(const std::string& line) {
    return LineToFileLinkInfo(line);
}

// ---------------------------------------------------------------- list files

std::string EncodeTreeList(const TTreeModel& tree, const RecordWriter& writer) {
    // The count is written as 0 first and replaced once the walk has counted the records. Each
    // record holds level, image, expanded flag, data flag, the record string when the flag is set,
    // and the text. A single root "A" without data takes 4+16+4+2 = 26 bytes.
    std::string out;
    PutInt(out, 0);
    int32_t count = 0;
    tree.ForEachLevel([&](TTreeNode& n, int level) {
        PutInt(out, level);
        PutInt(out, n.ImageIndex);
        PutInt(out, n.Expanded ? 1 : 0);
        bool hasData = n.Data != nullptr;
        PutInt(out, hasData ? 1 : 0);
        // Without a writer, an entry that has data still writes its flag with an empty string,
        // which the parsers read back as no data.
        if (hasData) PutString(out, writer ? writer(n.Data.get()) : std::string());
        PutString(out, n.Text);
        ++count;
    });
    std::string head;
    PutInt(head, count);
    out.replace(0, 4, head);
    return out;
}

void DecodeTreeList(std::string_view bytes, TTreeModel& tree, const RecordParser& parser) {
    ByteReader r(bytes);
    int32_t n = r.Int();
    if (n < 0) throw TreeListError("Die Anzahl der Einträge ist negativ.");
    const auto leftOver = [] { return TreeListError("Nach dem letzten Eintrag folgen weitere Daten."); };
    // A count of 0 returns before anything is built, so the tree keeps its nodes.
    if (n == 0) {
        if (r.Left() != 0) throw leftOver();
        return;
    }
    // Each record takes at least five integers: a count beyond that cannot be real.
    if (static_cast<size_t>(n) > r.Left() / 20)
        throw TreeListError("Die Anzahl der Einträge passt nicht zur Dateigröße.");
    // The nodes are built aside, so a throw at any later point frees them and leaves tree as it
    // was.
    TTreeModel fresh;
    int32_t prevLevel = 0;
    TTreeNode* prev = nullptr;
    int prevDepth = 0;
    for (int32_t k = 0; k < n; ++k) {
        int32_t level = r.Int();
        int32_t image = r.Int();
        int32_t expanded = r.Int();
        int32_t hasData = r.Int();
        if (level < 0) throw TreeListError("Die Datei enthält eine ungültige Ebene.");
        std::unique_ptr<TNodeData> data;
        if (hasData != 0) {
            std::string line = r.String();
            // Without a parser, record strings are read and discarded; a parser may also return
            // null.
            if (parser) data = parser(line);
        }
        std::string text = r.String();
        TTreeNode* node;
        int depth;
        // Levels are only compared with the previous one. A deeper level of any size makes a
        // child, so levels 0 then 5 give depth 1. A lower level climbs while the real depth is
        // above it: levels 0,1,2,0 put the last node back among the roots, while 0,5,3 make the
        // third node a sibling of the second.
        if (!prev) {
            node = fresh.AddRoot(std::move(text), image);
            depth = 0;
        } else if (level == prevLevel) {
            node = fresh.AddSibling(prev, std::move(text), image);
            depth = prevDepth;
        } else if (level > prevLevel) {
            node = prev->AddChild(std::move(text), image);
            depth = prevDepth + 1;
        } else {
            TTreeNode* at = prev;
            depth = prevDepth;
            while (at->Parent() && depth > level) {
                at = at->Parent();
                --depth;
            }
            node = fresh.AddSibling(at, std::move(text), image);
        }
        // Depth is checked after the insert; the throw then frees the fresh model as a whole.
        if (depth > kTreeListMaxDepth) throw TreeListError("Die Einträge sind zu tief verschachtelt.");
        // Only exactly 1 counts as expanded.
        node->Expanded = expanded == 1;
        node->Data = std::move(data);
        prev = node;
        prevDepth = depth;
        prevLevel = level;
    }
    if (r.Left() != 0) throw leftOver();
    // The move assignment frees the old nodes flat before taking the new ones.
    tree = std::move(fresh);
}

void SaveTreeToFile(const TTreeModel& tree, const std::string& fileName, const RecordWriter& writer) {
    WriteFileAtomic(fileName, EncodeTreeList(tree, writer));
}

TreeLoadResult LoadTreeFromFile(TTreeModel& tree, const std::string& fileName,
                                const RecordParser& parser, std::string* error, std::string* note) {
    // note is cleared first, so it is empty on every path that does not set it.
    if (note) note->clear();
    if (!FileExists(fileName)) return TreeLoadResult::Missing;
    std::string bytes, why;
    std::string message = "Fehler beim Laden der Datei " + fileName;
    if (!ReadFileBytes(fileName, bytes, &why)) {
        if (error) *error = message + "\n" + why;
        return TreeLoadResult::Failed;
    }
    try {
        DecodeTreeList(bytes, tree, parser);
    } catch (const std::exception& e) {
        if (error) *error = message + "\n" + e.what();
        return TreeLoadResult::Failed;
    }
    std::string dropped;
    // The flag is reset after it is reported, so later loads and saves do not report the same
    // entry again; each affected entry's text goes on its own line.
    tree.ForEach([&](TTreeNode& n) {
        auto* d = dynamic_cast<TDataInfo*>(n.Data.get());
        if (!d || !d->PictureDropped) return;
        d->PictureDropped = false;
        if (n.ImageIndex == 3) n.ImageIndex = 2;  // entry with picture -> plain entry
        dropped += "\n" + n.Text;
    });
    if (note && !dropped.empty())
        *note = "Die Datei " + fileName + " enthält beschädigte Bilder. Die Einträge bleiben erhalten, " +
                "nur ihre Bilder wurden entfernt:" + dropped;
    return TreeLoadResult::Loaded;
}

}  // namespace qavi
