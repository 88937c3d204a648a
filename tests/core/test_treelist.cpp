/*
 * Checks the tree-list file format and the tree model it fills. A file holds an int32 count, then
 * one record per node: level, image index, expanded flag, a flag for whether a record line
 * follows, then the record line if any and the node text. Strings are a byte length followed by
 * UTF-16 code units. The expected bytes are built by hand from I32, W, Node and Entry, so the
 * writer is checked against a separate spelling of the format. Dump turns a whole tree into one
 * string for comparison. A damaged file must throw TreeListError and leave the tree unchanged.
 */
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <filesystem>
#include <fstream>

#include "common/FileUtil.h"
#include "common/uCommon.h"
#include "projects/TreeListFile.h"
#include "test_project_util.h"

using namespace qavi;
namespace fs = std::filesystem;

using projtest::Hex;
using projtest::I32;
using projtest::W;

namespace {

// Hand-made file pieces, independent of the writer under test.
std::string Node(int level, int image, int expanded, std::u16string_view text) {
    // The fourth integer is 0, meaning no record line follows, so the text comes straight after
    // the four integers.
    return I32(level) + I32(image) + I32(expanded) + I32(0) + W(text);
}
std::string Entry(int level, int image, int expanded, std::u16string_view line,
                  std::u16string_view text) {
    // The fourth integer is 1, and the record line is stored before the node text.
    return I32(level) + I32(image) + I32(expanded) + I32(1) + W(line) + W(text);
}

// One line per node in item order: indent by level, text, image, "+" when expanded, record.
std::string Dump(const TTreeModel& tree, const RecordWriter& writer) {
    std::string out;
    // Nodes come in item order, each node before its children, which is the order of the records
    // in a file.
    tree.ForEach([&](TTreeNode& n) {
        out += std::string(static_cast<size_t>(n.Level()) * 2, ' ') + n.Text + " #" +
               std::to_string(n.ImageIndex) + (n.Expanded ? " +" : "");
        // Only nodes carrying data show a braced record line, written by the same writer the
        // encoder is given.
        if (n.Data) out += " {" + writer(n.Data.get()) + "}";
        out += "\n";
    });
    return out;
}

std::string MakePng(int w, int h) {
    // A solid 32 by 32 image is encoded by gdk-pixbuf into PNG bytes. Later tests compare two
    // calls for equality, so the output must be the same on each call.
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, w, h);
    gdk_pixbuf_fill(pb, 0x3366CCFF);
    gchar* buf = nullptr;
    gsize len = 0;
    EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pb, &buf, &len, "png", nullptr, nullptr));
    // The bytes are copied out before the GLib buffer is freed with g_free.
    std::string out(buf, len);
    g_free(buf);
    g_object_unref(pb);
    return out;
}

// Picture text in the component text form, built by hand around the given data bytes.
std::string PictureText(const std::string& data, const std::string& head = "object TImage",
                        const std::string& extra = "", const std::string& nl = "\n") {
    // The text is built from the head line, a Left property, optional extra properties, the
    // Picture.Data block of hex, and end. nl lets the same text be built with CR LF.
    return head + nl + "  Left = 0" + nl + extra + "  Picture.Data = {" + nl + "    " + Hex(data) +
           "}" + nl + "end" + nl;
}
std::string PngData(const std::string& png, bool sizePrefix = true,
                    const std::string& cls = "TPortableNetworkGraphic") {
    // The class name goes after a one-byte length, then an optional int32 size of the PNG, then
    // the PNG bytes. With the default 23-character class, the size prefix takes offsets 24 to 27.
    return std::string(1, static_cast<char>(cls.size())) + cls + (sizePrefix ? I32(static_cast<int32_t>(png.size())) : "") + png;
}

using projtest::TempDir;

}  // namespace

TEST(TreeList, HandMadeFilesReadAndWriteBack) {
    struct Case {
        const char* name;
        std::string bytes;
        bool projects;  // record lines of project entries, else of documents/links
        std::string dump;
        std::string rewritten;  // empty: the same bytes
    };
    // Count 1, then level 0, image 3, not expanded, and the record flag 1. Next come a 10-byte
    // record of five UTF-16 units, a, 1, b, 1 and c, and a 4-byte text "Do". This equals Entry(0,
    // 3, 0, u"a\x01b\x01c", u"Do").
    const std::string one =  // one document node, spelled out byte by byte
        std::string("\x01\x00\x00\x00"
                    "\x00\x00\x00\x00" "\x03\x00\x00\x00" "\x00\x00\x00\x00" "\x01\x00\x00\x00"
                    "\x0A\x00\x00\x00" "a\x00\x01\x00" "b\x00\x01\x00" "c\x00"
                    "\x04\x00\x00\x00" "D\x00o\x00",
                    4 + 16 + 4 + 10 + 4 + 4);
    // B jumps from level 0 to level 2, which has no parent at level 1. It is hung below A and
    // written back at level 1, as jumpsNormal shows.
    const std::string jumps =
        I32(4) + Node(0, 0, 1, u"A") + Node(2, 0, 0, u"B") + Node(1, 0, 0, u"C") + Node(0, 0, 0, u"D");
    const std::string jumpsNormal =
        I32(4) + Node(0, 0, 1, u"A") + Node(1, 0, 0, u"B") + Node(1, 0, 0, u"C") + Node(0, 0, 0, u"D");
    const Case cases[] = {
        {"one node", one, false, "Do #3 {a\x01" "b\x01" "c}\n", ""},
        {"root with child",
         I32(3) + Node(0, 0, 1, u"Delphi") +
             Entry(1, 2, 0, u"/p/App.dpr\x01" u"Delphi 2007\x01VCL\x01" u"erste\x02zweite", u"App") +
             Node(1, 1, 1, u"Leer"),
         true,
         "Delphi #0 +\n  App #2 {/p/App.dpr\x01" "Delphi 2007\x01VCL\x01" "erste\x02zweite}\n  Leer #1 +\n", ""},
        {"level jumps 0,2,1,0", jumps, false, "A #0 +\n  B #0\n  C #0\nD #0\n", jumpsNormal},
        {"surrogate pair",
         I32(1) + Entry(0, 4, 0, u"https://x.de/\U0001F600\x01\x01", u"Gr\u00FC\u00DF \U0001F600"), false,
         "Grüß \xF0\x9F\x98\x80 #4 {https://x.de/\xF0\x9F\x98\x80\x01\x01}\n", ""},
        {"empty tree", std::string(4, '\0'), true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordWriter w = c.projects ? RecordWriter(ProjectRecord) : RecordWriter(FileLinkRecord);
        RecordParser p = c.projects ? RecordParser(ParseProjectRecord) : RecordParser(ParseFileLinkRecord);
        TTreeModel tree;
        // A decode failure stops this case before the dump and re-encode checks would compare a
        // half-filled tree.
        ASSERT_NO_THROW(DecodeTreeList(c.bytes, tree, p));
        EXPECT_EQ(Dump(tree, w), c.dump);
        std::string expect = c.rewritten.empty() ? c.bytes : c.rewritten;
        EXPECT_EQ(EncodeTreeList(tree, w), expect);
        TTreeModel again;
        // Decoding the expected bytes again must give the same dump, so normalised output is
        // stable.
        DecodeTreeList(expect, again, p);
        EXPECT_EQ(Dump(again, w), c.dump);
    }
}

// A count of 0 does not clear the tree, so items added before the decode remain.
TEST(TreeList, CountOfZeroKeepsThePredefinedItems) {
    TTreeModel tree;
    tree.AddRoot("Delphi")->AddChild("x");
    DecodeTreeList(I32(0), tree, ParseFileLinkRecord);
    EXPECT_EQ(Dump(tree, FileLinkRecord), "Delphi #0\n  x #0\n");
}

// Every row must throw and leave only the preset root. Nothing may reach the tree before the whole
// file has parsed. This also holds for bytes after the last counted record and for records after a
// count of 0.
TEST(TreeList, DamagedFilesAreRefusedAndTheTreeStays) {
    const std::string good = Node(0, 0, 0, u"A");
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"huge count, one record", I32(0x7FFFFFFF) + good},
        {"count one more than records", I32(2) + good},
        {"negative text length", I32(1) + I32(0) + I32(0) + I32(0) + I32(0) + I32(-2)},
        {"odd text length", I32(1) + I32(0) + I32(0) + I32(0) + I32(0) + I32(3) + "abc"},
        {"text length past the end", I32(1) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0x7FFFFFFE) + "A\0"},
        {"negative record length", I32(1) + I32(0) + I32(0) + I32(0) + I32(1) + I32(-4) + W(u"A")},
        {"cut in the middle of a string", (I32(1) + good).substr(0, 4 + 16 + 4 + 1)},
        {"cut in the middle of an integer", (I32(1) + good).substr(0, 4 + 6)},
        {"shorter than a count", std::string("\x01\x00", 2)},
        {"empty file", ""},
        {"negative level", I32(1) + Node(-1, 0, 0, u"A")},
        {"count -1", I32(-1) + good},
        {"smallest count", I32(INT32_MIN) + good},
        {"byte after the last record", I32(1) + good + "x"},
        {"a whole record after the last one", I32(1) + good + good},
        {"records after a count of 0", I32(0) + good},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTreeModel tree;
        tree.AddRoot("Vorgabe");
        EXPECT_THROW(DecodeTreeList(c.bytes, tree, ParseFileLinkRecord), TreeListError);
        EXPECT_EQ(Dump(tree, FileLinkRecord), "Vorgabe #0\n");
    }
}

TEST(TreeList, BadPictureIsDroppedAloneAndTheEntryStays) {
    TempDir d;
    std::string file = d / "Projekte.dat";
    const std::string png = MakePng(32, 32);
    std::u16string bad = u"/a.dpr\x01" u"D7\x01VCL\x01" u"info\x01" u"object TImage\n  Picture.Data = {\n    00}\nend\n";
    // The good entry's fifth field is picture text from ComponentToString.
    std::string goodLine = "/b.dpr\x01" "D7\x01VCL\x01" "\x01" + ComponentToString(png);
    std::u16string good(goodLine.begin(), goodLine.end());  // ASCII only
    std::string bytes = I32(3) + Node(0, 0, 1, u"Delphi") + Entry(1, 3, 0, bad, u"A") + Entry(1, 3, 0, good, u"B");
    { std::ofstream(file, std::ios::binary) << bytes; }
    TTreeModel tree;
    tree.AddRoot("Vorgabe");
    std::string error, note;
    // The bad picture does not fail the load. Entry A stays, without its picture field, and its
    // image index changes from 3 to 2, while B keeps index 3 and its picture. note starts with a
    // fixed sentence naming the file, then lists each affected entry on its own line.
    ASSERT_EQ(LoadTreeFromFile(tree, file, ParseProjectRecord, &error, &note), TreeLoadResult::Loaded) << error;
    EXPECT_EQ(Dump(tree, ProjectRecord),
              "Delphi #0 +\n  A #2 {/a.dpr\x01" "D7\x01VCL\x01" "info}\n  B #3 {" + goodLine + "}\n");
    EXPECT_EQ(note.rfind("Die Datei " + file + " enthält beschädigte Bilder.", 0), 0u) << note;
    EXPECT_NE(note.find("\nA"), std::string::npos);
    EXPECT_EQ(note.find("\nB"), std::string::npos);
    EXPECT_EQ(dynamic_cast<TDataInfo*>(FindNodeByPath(tree, "Delphi\\B")->Data.get())->Image, png);

    // A sound file gives no note; a missing one is reported as missing.
    SaveTreeToFile(tree, file, ProjectRecord);
    ASSERT_EQ(LoadTreeFromFile(tree, file, ParseProjectRecord, &error, &note), TreeLoadResult::Loaded);
    EXPECT_EQ(note, "");
    EXPECT_EQ(LoadTreeFromFile(tree, d / "fehlt.dat", ParseProjectRecord), TreeLoadResult::Missing);
}

TEST(TreeList, SaveAndLoadKeepStructureExpansionAndPictures) {
    TempDir d;
    TTreeModel tree;
    TTreeNode* delphi = tree.AddRoot("Delphi", 0);
    // Expansion is stored per node. A collapsed group may hold an expanded child, and both states
    // must come back.
    delphi->Expanded = false;  // collapsed group ...
    TTreeNode* group = delphi->AddChild("Werkzeuge", 1);
    group->Expanded = true;  // ... with an expanded child group
    auto info = std::make_unique<TDataInfo>();
    info->ProjectFile = "/src/Tool.dpr";
    info->DevVersion = "Delphi 11";
    info->FrameWork = "FMX";
    // The info text holds a \x02 and a line break, and both must survive the record line and the
    // file.
    info->Info = "a\x02" "b\nc";
    info->Image = MakePng(32, 32);
    TTreeNode* entry = group->AddChild("Tool", 2);
    entry->Data = std::move(info);
    tree.AddRoot("Lazarus", 0)->Expanded = true;

    std::string file = d / "Projekte.dat";
    SaveTreeToFile(tree, file, ProjectRecord);
    TTreeModel back;
    ASSERT_EQ(LoadTreeFromFile(back, file, ParseProjectRecord), TreeLoadResult::Loaded);
    EXPECT_EQ(Dump(back, ProjectRecord), Dump(tree, ProjectRecord));
    TTreeNode* tool = FindNodeByPath(back, "Delphi\\Werkzeuge\\Tool");
    ASSERT_NE(tool, nullptr);
    auto* di = dynamic_cast<TDataInfo*>(tool->Data.get());
    ASSERT_NE(di, nullptr);
    // MakePng is the same on each call, so the loaded picture can be compared with a fresh one.
    EXPECT_EQ(di->Image, MakePng(32, 32));
    EXPECT_EQ(di->Info, "a\x02" "b\nc");
    EXPECT_FALSE(back.Roots()[0]->Expanded);
    EXPECT_TRUE(back.Roots()[0]->Child(0)->Expanded);
}

TEST(TreeList, RecordLines) {
    TDataInfo p;
    p.ProjectFile = "/p/A.lpr";
    p.DevVersion = "Lazarus 1.2";
    p.Info = "x";
    p.FrameWork = "LCL";
    // Fields are joined by \x01 in the order file, version, framework, info. Without a picture
    // there are four tokens.
    EXPECT_EQ(DataInfoToLine(&p), "/p/A.lpr\x01Lazarus 1.2\x01LCL\x01x");
    p.Image = MakePng(32, 32);
    std::string withPic = DataInfoToLine(&p);
    // A picture adds a fifth token holding multi-line text.
    EXPECT_EQ(TokenCount('\x01', withPic), 5);
    EXPECT_NE(GetToken('\x01', withPic, 5).find('\n'), std::string::npos);
    auto back = LineToDataInfo(withPic);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Image, p.Image);
    EXPECT_EQ(back->FrameWork, "LCL");
    EXPECT_EQ(back->Info, "x");

    // A fifth token of blanks only gives an empty image, not a failure.
    auto blank = LineToDataInfo("/p/A.lpr\x01L\x01LCL\x01x\x01  \n ");
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->Image.empty());
    EXPECT_EQ(LineToDataInfo(""), nullptr);
    EXPECT_EQ(DataInfoToLine(nullptr), "");

    TFileLinkInfo link;
    link.FileName = "https://www.lazarus-ide.org";
    link.Info = "Startseite";
    // The order is file name, description, info. An empty description leaves two separators side
    // by side.
    EXPECT_EQ(FileLinkInfoToLine(&link), "https://www.lazarus-ide.org\x01\x01Startseite");
    auto l = LineToFileLinkInfo("u\x01" "d\x01" "i");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->FileName + l->Description + l->Info, "udi");
    EXPECT_EQ(LineToFileLinkInfo(""), nullptr);
}

TEST(TreeList, PictureTextReadsOnlyAnImageWithAPng) {
    const std::string png = MakePng(32, 32);
    // StringToComponent accepts only an image object with a single Picture.Data holding a PNG.
    // Every other shape in the table below throws.
    EXPECT_EQ(StringToComponent(ComponentToString(png)), png);
    // Accepted forms: a named object, plain extra properties, CR LF, data without size prefix.
    EXPECT_EQ(StringToComponent(PictureText(PngData(png), "object Image1: TImage", "  Stretch = True\n")), png);
    EXPECT_EQ(StringToComponent(PictureText(PngData(png, false, "TPngImage"), "object TImage", "", "\r\n")), png);

    struct Bad {
        const char* name;
        std::string text;
    };
    std::string truncatedPng = png.substr(0, png.size() - 20);
    std::string hugePng = png;
    // PNG bytes 16 to 19 are the big-endian width in the IHDR header.
    hugePng.replace(16, 4, std::string("\x00\x01\x00\x00", 4));  // 65536 pixels wide
    const Bad bad[] = {
        {"not an image", PictureText(PngData(png), "object TButton")},
        {"bitmap class", PictureText(PngData(png, true, "TBitmap"))},
        {"size prefix wrong", PictureText(PngData(png).replace(24, 1, "\x7F"))},
        {"no png", PictureText(PngData("just some bytes"))},
        {"truncated png", PictureText(PngData(truncatedPng))},
        {"huge png", PictureText(PngData(hugePng))},
        {"bad hex", "object TImage\n  Picture.Data = {\n    0G}\nend\n"},
        {"odd hex", "object TImage\n  Picture.Data = {\n    ABC}\nend\n"},
        {"nested object", "object TImage\n  object X: TTimer\n  end\nend\n"},
        {"other binary property", PictureText(PngData(png), "object TImage", "  Glyph.Data = {\n    00}\n")},
        {"list property", PictureText(PngData(png), "object TImage", "  Items.Strings = (\n    'a')\n")},
        {"no end", "object TImage\n  Picture.Data = {\n    " + Hex(PngData(png)) + "}\n"},
        {"unclosed data", "object TImage\n  Picture.Data = {\n    " + Hex(PngData(png)) + "\nend\n"},
        {"trailing text", PictureText(PngData(png)) + "object TImage\n"},
        {"two pictures", PictureText(PngData(png), "object TImage", "  Picture.Data = {\n    00}\n")},
        {"empty", ""},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        EXPECT_THROW(StringToComponent(b.text), TreeListError);
    }
}

TEST(TreeList, NodePathAndFind) {
    TTreeModel tree;
    TTreeNode* a = tree.AddRoot("Dokumente");
    TTreeNode* b = a->AddChild("Hilfe");
    TTreeNode* dup = tree.AddRoot("Dokumente")->AddChild("Hilfe");
    EXPECT_EQ(NodePath(nullptr), "");
    EXPECT_EQ(NodePath(a), "Dokumente");
    EXPECT_EQ(NodePath(b), "Dokumente\\Hilfe");
    // Paths join node texts with a backslash. With two equal paths, the search returns the node
    // first in item order.
    EXPECT_EQ(FindNodeByPath(tree, "Dokumente\\Hilfe"), b);  // first in item order
    EXPECT_NE(dup, b);
    // The compare is with case, and a trailing backslash matches no node.
    EXPECT_EQ(FindNodeByPath(tree, "dokumente\\Hilfe"), nullptr);
    EXPECT_EQ(FindNodeByPath(tree, "Dokumente\\"), nullptr);
}

TEST(TreeList, MoveRefusesOwnSubtreeAndKeepsOrder) {
    TTreeModel tree;
    TTreeNode* a = tree.AddRoot("A");
    TTreeNode* a1 = a->AddChild("A1");
    TTreeNode* a2 = a->AddChild("A2");
    TTreeNode* a11 = a1->AddChild("A11");
    TTreeNode* b = tree.AddRoot("B");
    // A node cannot move below itself or any of its descendants. All three refusals leave the tree
    // as the dump shows.
    EXPECT_FALSE(tree.Move(a, a, 0));
    EXPECT_FALSE(tree.Move(a, a11, 0));
    EXPECT_FALSE(tree.Move(a1, a11, 0));
    EXPECT_EQ(Dump(tree, FileLinkRecord), "A #0\n  A1 #0\n    A11 #0\n  A2 #0\nB #0\n");
    // A1 and A2 are the children of A, and index 2 puts A1 after A2.
    EXPECT_TRUE(tree.Move(a1, a, 2));  // before the end of its own list: after A2
    EXPECT_TRUE(tree.Move(a2, b, 0));
    // A null parent makes B a root, and index 0 puts it first.
    EXPECT_TRUE(tree.Move(b, nullptr, 0));
    EXPECT_EQ(Dump(tree, FileLinkRecord), "B #0\n  A2 #0\nA #0\n  A1 #0\n    A11 #0\n");
    EXPECT_EQ(a11->Level(), 2);
    // Deleting A1 removes A11 with it, leaving B, A2 and A.
    tree.Delete(a1);
    EXPECT_EQ(tree.ItemCount(), 3u);
}

TEST(TreeList, NestingUpToTheCapReadsDeeperIsRefused) {
    auto chain = [](int n) {
        std::string bytes = I32(n);
        for (int i = 0; i < n; ++i) bytes += Node(i, 0, 1, u"x");
        return bytes;
    };
    {
        // Levels 0 to kTreeListMaxDepth, each one deeper than the last, is the deepest chain that
        // is read. It must encode back to the same bytes.
        const std::string bytes = chain(kTreeListMaxDepth + 1);  // levels 0 .. cap
        TTreeModel tree;
        // These nodes carry no record line, so no parser is given.
        DecodeTreeList(bytes, tree, nullptr);
        EXPECT_EQ(tree.ItemCount(), static_cast<size_t>(kTreeListMaxDepth + 1));
        EXPECT_EQ(EncodeTreeList(tree, nullptr), bytes);
    }
    for (int n : {kTreeListMaxDepth + 2, 12000}) {
        TTreeModel tree;
        tree.AddRoot("Vorgabe");
        // One level past the cap is already refused, and the preset root is the only item left.
        EXPECT_THROW(DecodeTreeList(chain(n), tree, nullptr), TreeListError) << n;
        EXPECT_EQ(tree.ItemCount(), 1u);
    }
    // Wide and flat stays fine.
    std::string flat = I32(50000);
    // Levels alternate 0 and 1, so 50000 nodes never go deeper than one level.
    for (int i = 0; i < 50000; ++i) flat += Node(i % 2, 0, 0, u"y");
    TTreeModel tree;
    DecodeTreeList(flat, tree, nullptr);
    EXPECT_EQ(tree.ItemCount(), 50000u);
    // A very deep tree made in memory is freed without deep recursion.
    TTreeModel deep;
    TTreeNode* at = deep.AddRoot("x");
    for (int i = 0; i < 200000; ++i) at = at->AddChild("x");
    EXPECT_EQ(deep.ItemCount(), 200001u);
}
