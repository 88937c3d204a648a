// The method database: cutting rules, class blocks, the import of files and what the
// class-member dialog shows and inserts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/FileUtil.h"
#include "common/Project.h"
#include "editor/MethodLists.h"
#include "../plain_user.h"
#include "test_project_util.h"

using namespace qavi;
using projtest::ReadText;
using projtest::TempDir;

namespace {

// A unit with one class block and routine headers of several kinds: on import only Button1Click
// and GetCount come out as methods, because TList.GetCount cuts to the same "GetCount" as the
// plain function, and the external and class procedure lines give nothing.
const char* const kUnit1 =
    "unit Unit1;\n"
    "interface\n"
    "type\n"
    "  TForm1 = class(TForm)\n"
    "    procedure Button1Click(Sender: TObject);\n"
    "  end;\n"
    "implementation\n"
    "procedure TForm1.Button1Click(Sender: TObject);\n"
    "begin end;\n"
    "function GetCount: Integer;\n"
    "begin end;\n"
    "function TList.GetCount: Integer;\n"
    "begin end;\n"
    "procedure Foo; external 'lib';\n"
    "class procedure TFoo.Bar;\n"
    "end.\n";

// A data folder of its own with empty lists.
class MethodDbTest : public ::testing::Test {
protected:
    // Each test gets a folder of its own, and the lists are loaded from it in SetUp.
    TempDir d;
    MethodDatabase db;
    // Loading from the empty folder leaves all three lists empty and points db's file names into
    // the folder, so later imports write their files there.
    void SetUp() override { LoadMethodLists(db, d.str()); }
};

}  // namespace

// The list is kept sorted without regard to case, and a name that differs from an entry only in
// case counts as a duplicate.
TEST(MethodLists, SortedListWithoutDuplicates) {
    std::vector<std::string> list;
    // The first spelling stays: "Create" and "Assign" are kept, and the later "create" and
    // "assign" are dropped.
    for (const char* s : {"Create", "destroy", "Assign", "create", "Zap", "assign"}) AddSortedNoDup(list, s);
    EXPECT_EQ(list, (std::vector<std::string>{"Assign", "Create", "destroy", "Zap"}));
    // On a duplicate the call returns the index of the entry already there, here 2 for "destroy",
    // and the list keeps its size.
    EXPECT_EQ(AddSortedNoDup(list, "DESTROY"), 2u);
    EXPECT_EQ(list.size(), 4u);
}

TEST(MethodCutting, HeaderLines) {
    const std::string next = "  B: Integer);";
    struct Case {
        const char* line;
        const char* keyword;
        const char* cut;
    } cases[] = {
        {"procedure TForm1.Button1Click(Sender: TObject);", "procedure", "Button1Click(Sender: TObject);"},
        {"function GetCount: Integer;", "function", "GetCount"},
        {"function TList.GetCount: Integer;", "function", "GetCount"},
        {"procedure Foo; external 'lib';", "procedure", ""},
        {"class procedure TFoo.Bar;", "procedure", ""},
        {"  procedure   Paint;  ", "procedure", "Paint;"},
        {"Procedure Foo;", "procedure", "Procedure Foo;"},      // only the exact-case keyword is cut out
        {"procedure Two(A: Integer;", "procedure", "Two(A: Integer;"},
        {"procedure Broken A: Integer);", "procedure", "Broken A: Integer);B: Integer);"},  // ")" without "("
        {"x := 1;", "procedure", ""},
        {"// procedure in a comment", "procedure", ""},  // "// " holds a blank
    };
    // A function comes back as its bare name, without class qualifier or result type; a procedure
    // keeps its parameters and ";". Blanks around the header are trimmed, and a line without a
    // routine gives "".
    for (const Case& c : cases) EXPECT_EQ(CutRoutineHeader(c.line, c.keyword, &next), c.cut) << c.line;
    EXPECT_EQ(CutRoutineHeader("procedure Broken A);", "procedure", nullptr), "Broken A);");
}

// "Append;" and "Send;" end in the letters "end;", so these cases show that "end" must stand as a
// word of its own. Case is ignored, a blank may come before the ";", and a bare "end" without ";"
// does not close.
TEST(MethodCutting, BlockEnd) {
    struct Case {
        const char* line;
        bool closes;
    } cases[] = {
        {"  end;", true},        {"end ;", true},  {"END;", true}, {"    procedure Append;", false},
        {"    procedure Send;", false}, {"  end", false}, {"x := 1; end;", true}, {"endless;", false},
        {"  // weekend;", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ClosesClassBlock(c.line), c.closes) << c.line;
}

// The counts in the message read: methods already there (0), methods added (2) and class blocks
// added (1).
TEST_F(MethodDbTest, ImportRoundTripAndReimport) {
    const std::string unit = d.Write("src/Unit1.pas", kUnit1);
    ImportOutcome o = ImportMethodFiles(db, {unit});
    EXPECT_EQ(o.Message(), "Zu 0 Methoden wurden 2 Methoden und 1 Klassen hinzugefügt");
    EXPECT_TRUE(o.Failed.empty());
    // Each entry ends with the unit name in brackets, taken from the file name. The methods list
    // drops the blanks inside the header, while the hints keep the source spelling.
    EXPECT_EQ(ReadText(db.MethodsFile), "Button1Click(Sender:TObject);[Unit1]\nGetCount[Unit1]\n");
    EXPECT_EQ(ReadText(db.HintsFile), "Button1Click(Sender: TObject);[Unit1]\nGetCount[Unit1]\n");
    // A block is written as its header and member lines with the unit tag, then a bare "end;" with
    // no tag and no indent, then an empty line.
    EXPECT_EQ(ReadText(db.ClassFile),
              "  TForm1 = class(TForm)[Unit1]\n    procedure Button1Click(Sender: TObject);[Unit1]\nend;\n\n");
    EXPECT_EQ(o.Classes, 1);

    // The same unit again: nothing added, files unchanged.
    const std::string before = ReadText(db.MethodsFile) + ReadText(db.HintsFile) + ReadText(db.ClassFile);
    // The second import finds 2 methods and adds nothing, and the three files stay exactly as they
    // were.
    o = ImportMethodFiles(db, {unit});
    EXPECT_EQ(o.Message(), "Zu 2 Methoden wurden 0 Methoden und 0 Klassen hinzugefügt");
    EXPECT_EQ(ReadText(db.MethodsFile) + ReadText(db.HintsFile) + ReadText(db.ClassFile), before);

    // What was written is what loads again.
    const std::vector<std::string> m = db.Methods, h = db.Hints, c = db.Classes;
    // Loading the written files again gives the same three vectors, so the file format is what
    // LoadMethodLists reads.
    LoadMethodLists(db, d.str());
    EXPECT_EQ(db.Methods, m);
    EXPECT_EQ(db.Hints, h);
    EXPECT_EQ(db.Classes, c);
}

TEST_F(MethodDbTest, ClassBlocks) {
    const std::string a = d.Write("A.pas",
                                  "type\n"
                                  "  TBar = class;\n"          // forward: no block
                                  "  TRef = class of TBar;\n"  // no block
                                  "  TList = class(TObject)\n"
                                  "    procedure Append;\n"    // does not close the block
                                  "    FItems: TArray;\n"
                                  "  TInner = class\n"          // a header inside an open block
                                  "    procedure Send;\n"
                                  "  end;\n"
                                  "  TOpen = class(TObject)\n"
                                  "    X: Integer;\n");         // open at the end of the file
    const std::string b = d.Write("B.pas", "  TOther = class(TPersistent)\n  end;\n");
    const ImportOutcome o = ImportMethodFiles(db, {a, d / "missing.pas", b});
    // Four blocks: TList, TInner and TOpen from A, TOther from B. The forward declaration and the
    // "class of" line open none.
    EXPECT_EQ(o.Classes, 4);
    EXPECT_TRUE(o.Failed.empty());  // a missing file is skipped without a word
    // TList's block is closed at the TInner header with an added "end;", and the source "end;"
    // then closes TInner. TOpen, still open at the end of A, gets an "end;" too.
    EXPECT_EQ(db.Classes, (std::vector<std::string>{
                                   "  TList = class(TObject)[A]", "    procedure Append;[A]", "    FItems: TArray;[A]",
                                   "", "  TInner = class[A]", "    procedure Send;[A]", "end;", "",
                                   "  TOpen = class(TObject)[A]", "    X: Integer;[A]", "end;", "",
                                   "  TOther = class(TPersistent)[B]", "end;", ""}));
    EXPECT_EQ(ClassHeaders(db.Classes),
              (std::vector<std::string>{"  TList = class(TObject)[A]", "  TInner = class[A]",
                                        "  TOpen = class(TObject)[A]", "  TOther = class(TPersistent)[B]"}));
    // The block runs from the exact header line through its "end;", header included; a header that
    // is not in the list gives an empty result.
    EXPECT_EQ(ClassMembers(db.Classes, "  TInner = class[A]"),
              (std::vector<std::string>{"  TInner = class[A]", "    procedure Send;[A]", "end;"}));
    EXPECT_TRUE(ClassMembers(db.Classes, "  TNone = class[A]").empty());
    // The filter ignores case: "[a]" matches the three headers tagged [A], but not the one tagged
    // [B].
    EXPECT_EQ(FilterClassLines(ClassHeaders(db.Classes), "[a]").size(), 3u);
    EXPECT_EQ(FilterClassLines(ClassHeaders(db.Classes), "zzz").size(), 0u);
}

TEST_F(MethodDbTest, AFailingFileIsReportedAndTheRestGoesOn) {
    ::chmod(d.path.c_str(), 0777);  // the plain user writes the lists here
    const std::string a = d.Write("A.pas", "procedure One;\n");
    const std::string bad = d.Write("Bad.pas", "procedure Two;\n");
    const std::string c = d.Write("C.pas", "  TC = class\n  end;\nprocedure Three;\n");
    ::chmod(bad.c_str(), 0);
    // The import runs as a plain user, since mode 0 on Bad.pas keeps only such a user from reading
    // it. The lambda returns "" on success, or a text naming the first check that failed.
    const plainuser::Outcome out = plainuser::Run([&]() -> std::string {
        const ImportOutcome o = ImportMethodFiles(db, {a, bad, c});
        if (o.Message() != "Zu 0 Methoden wurden 2 Methoden und 1 Klassen hinzugefügt") return o.Message();
        if (o.Failed != std::vector<std::string>{"Fehler beim Laden der Datei " + bad}) return "failed list";
        // "Two;" is missing, because its file could not be read; the routines from the files
        // before and after it are in.
        if (ReadText(db.MethodsFile) != "One;[A]\nThree;[C]\n") return "Methoden.dat: " + ReadText(db.MethodsFile);
        if (ReadText(db.ClassFile) != "  TC = class[C]\nend;\n\n") return "class file";
        return "";
    });
    // Where no plain user can be run, the checks are skipped, not failed.
    if (!out.ran) GTEST_SKIP() << "no plain user here";
    EXPECT_EQ(out.failure, "");
}

TEST(MethodFiles, OnlyOneRoutineFilePresent) {
    // One database serves all three folders; each LoadMethodLists call replaces its lists and its
    // file names with those of the new folder.
    MethodDatabase db;
    {
        // The hints alone: loaded, and the routine list built from them.
        TempDir d;
        d.Write("MethodenHints.dat", "GetCount[U]\nAdd(Item: Pointer);[U]\n");
        LoadMethodLists(db, d.str());
        EXPECT_EQ(db.Hints, (std::vector<std::string>{"Add(Item: Pointer);[U]", "GetCount[U]"}));
        // The method list is built from the hints with the blanks inside removed, and sorted:
        // "Add" comes before "GetCount", although the file has them the other way round.
        EXPECT_EQ(db.Methods, (std::vector<std::string>{"Add(Item:Pointer);[U]", "GetCount[U]"}));
        const std::string n = d.Write("N.pas", "procedure New;\n");
        // The import counts the 2 methods built from the hints, then writes both files.
        EXPECT_EQ(ImportMethodFiles(db, {n}).Message(), "Zu 2 Methoden wurden 1 Methoden und 0 Klassen hinzugefügt");
        EXPECT_EQ(ReadText(d / "MethodenHints.dat"), "Add(Item: Pointer);[U]\nGetCount[U]\nNew;[N]\n");
        EXPECT_EQ(ReadText(d / "Methoden.dat"), "Add(Item:Pointer);[U]\nGetCount[U]\nNew;[N]\n");
    }
    {
        // "Methoden.dat" alone: loaded and kept; the hints start empty.
        TempDir d;
        d.Write("Methoden.dat", "Old[U]\n");
        LoadMethodLists(db, d.str());
        EXPECT_EQ(db.Methods, (std::vector<std::string>{"Old[U]"}));
        EXPECT_TRUE(db.Hints.empty());
        const std::string n = d.Write("N.pas", "procedure New;\n");
        ImportMethodFiles(db, {n});
        // "Old[U]" stays in the methods file, but the hints file gets only what this import adds.
        EXPECT_EQ(ReadText(d / "Methoden.dat"), "New;[N]\nOld[U]\n");
        EXPECT_EQ(ReadText(d / "MethodenHints.dat"), "New;[N]\n");
    }
    {
        // Sorted without regard to case, duplicates dropped, on loading too.
        TempDir d;
        d.Write("Methoden.dat", "b[U]\nA[U]\na[u]\n");
        d.Write("MethodenHints.dat", "b[U]\nA[U]\n");
        LoadMethodLists(db, d.str());
        // "a[u]" equals "A[U]" when case is ignored, so only the first is kept, and "b" sorts
        // after "A".
        EXPECT_EQ(db.Methods, (std::vector<std::string>{"A[U]", "b[U]"}));
    }
}

TEST(MethodFiles, AnUnreadableFileIsNotWrittenOver) {
    TempDir d;
    MethodDatabase db;
    ::chmod(d.path.c_str(), 0777);
    d.Write("Methoden.dat", "Keep[U]\n");
    d.Write("MethodenHints.dat", "Keep[U]\n");
    ::chmod((d / "Methoden.dat").c_str(), 0);
    ::chmod((d / "MethodenHints.dat").c_str(), 0666);
    const std::string n = d.Write("N.pas", "procedure New;\n");
    // The plain user cannot read Methoden.dat. The import lists that file in Failed and leaves it
    // as it is, but it still merges the new routine into the readable hints file and writes it.
    const plainuser::Outcome out = plainuser::Run([&]() -> std::string {
        LoadMethodLists(db, d.str());
        const ImportOutcome o = ImportMethodFiles(db, {n});
        if (o.Failed.size() != 1 || o.Failed[0].find(d / "Methoden.dat") == std::string::npos) return "no report";
        if (ReadText(d / "MethodenHints.dat") != "Keep[U]\nNew;[N]\n") return "hints";
        return "";
    });
    if (!out.ran) GTEST_SKIP() << "no plain user here";
    EXPECT_EQ(out.failure, "");
    ::chmod((d / "Methoden.dat").c_str(), 0644);
    // Once the mode is given back, the old content shows that the file was not replaced.
    EXPECT_EQ(ReadText(d / "Methoden.dat"), "Keep[U]\n");
}

TEST(ClassMemberDialog, InsertTextsAndShownRows) {
    struct Case {
        const char* member;
        bool withPara;
        const char* text;
    } cases[] = {
        {"    procedure Add(Item: Pointer);[Unit1]", false, " Add("},
        {"    procedure Add(Item: Pointer);[Unit1]", true, "Add(Item: Pointer);"},
        {"    function Count: Integer;[Unit1]", false, " Count("},  // cut at ":" too
        {"    function Count: Integer;[Unit1]", true, "Count: Integer;"},
        {"    procedure Clear;[Unit1]", false, " Clear("},             // cut at ";" too
        {"    procedure Run(F: TFunction);[U]", false, " Run("},      // both words: procedure wins
        {"    FItems: TList;[Unit1]", false, "FItems"},
        {"    FItems: TList;[Unit1]", true, "FItems"},
        {"  TForm1 = class(TForm)[Unit1]", false, ""},
        {"end;", false, ""},
    };
    // Without parameters the text is the member name with a leading blank and "(", cut at "(", ":"
    // or ";". With them it is the text after the keyword, without the unit tag. A field gives its
    // name before ":" in both modes, and a header or "end;" gives "".
    for (const Case& c : cases) EXPECT_EQ(MemberInsertText(c.member, c.withPara), c.text) << c.member;
    EXPECT_EQ(ClassLineShown("  TForm1 = class(TForm)[Unit1]"), "  TForm1 = class(TForm)");
    EXPECT_EQ(ClassLineShown("end;"), "end;");
    EXPECT_EQ(ClassUnitStatus("  TForm1 = class(TForm)[Unit1]"), "Unit = [Unit1]");
    // A long tag is cut: the result stops after "[AVeryLongUnitNameIn", 27 characters in all, and
    // a line without a tag gives "".
    EXPECT_EQ(ClassUnitStatus("  TX = class[AVeryLongUnitNameIndeed]"), "Unit = [AVeryLongUnitNameIn");
    EXPECT_EQ(ClassUnitStatus("  TX = class"), "");
    const std::vector<std::string> rows = {"  TÄrger = class[Unit1]", "  TB = class[Unit2]"};
    // Matching ignores case for non-ASCII letters too ("tärger" finds "TÄrger"), and an empty
    // filter returns every row.
    EXPECT_EQ(FilterClassLines(rows, "unit1"), (std::vector<std::string>{"  TÄrger = class[Unit1]"}));
    EXPECT_EQ(FilterClassLines(rows, "tärger"), (std::vector<std::string>{"  TÄrger = class[Unit1]"}));
    EXPECT_EQ(FilterClassLines(rows, ""), rows);
}

TEST(MethodLists, MergeAddsAsOneByOne) {
    const std::vector<std::string> start = {"Assign", "Create", "destroy"};
    const std::vector<std::vector<std::string>> adds = {
        {}, {"create", "Zap", "assign", "Bar", "zap", "ZAP"}, {"a", "A", "b"}, {"destroy", "Destroy"}};
    for (const auto& add : adds) {
        std::vector<std::string> one = start, merged = start;
        for (const auto& s : add) AddSortedNoDup(one, s);
        // The merge must give the same list as adding one by one, with duplicates inside the added
        // list too ("zap" and "ZAP" after "Zap"), and with an empty list to add.
        MergeSortedNoDup(merged, add);
        EXPECT_EQ(merged, one);
    }
}

TEST_F(MethodDbTest, AUnitOfManyRoutinesAndClassesIsImportedInOnePass) {
    // 100,000 routines in falling order and 20,000 class blocks: a list kept sorted by one
    // insertion per routine moves the whole list each time.
    std::vector<std::string> lines;
    // Adding 1000000 to i keeps every name seven digits long, so text order equals number order
    // and the first and last hint can be checked by name.
    for (int i = 100000; i-- > 0;) lines.push_back("procedure P" + std::to_string(1000000 + i) + ";");
    for (int i = 0; i < 20000; ++i) {
        lines.push_back("  T" + std::to_string(i) + " = class(TObject)");
        lines.push_back("  end;");
    }
    // The lines and the unit name are given directly, and the result counts the class blocks
    // added, one per header.
    EXPECT_EQ(ImportMethodLines(lines, "Big", db), 20000);
    ASSERT_EQ(db.Hints.size(), 100000u);
    ASSERT_EQ(db.Methods.size(), 100000u);
    EXPECT_EQ(db.Hints.front(), "P1000000;[Big]");
    EXPECT_EQ(db.Hints.back(), "P1099999;[Big]");
    EXPECT_TRUE(std::is_sorted(db.Methods.begin(), db.Methods.end()));
    // Each block comes out as three lines: header, "end;" and the empty line.
    EXPECT_EQ(db.Classes.size(), 20000u * 3);
    // Again: nothing is added twice.
    EXPECT_EQ(ImportMethodLines(lines, "Big", db), 0);
    EXPECT_EQ(db.Hints.size(), 100000u);
    EXPECT_EQ(db.Classes.size(), 20000u * 3);
}
