/*
 * Tests how the options dialog's values are read from and written to the ini file. Delphi and
 * Lazarus versions are held as "name#path" strings, split at the first "#". ReadOptions fills them
 * from their sections and falls back to the designed names with empty paths; WriteOptions writes
 * them back, and UpdateFile then saves the file.
 */
#include <gtest/gtest.h>

#include "common/IniFile.h"
#include "shell/OptionsData.h"
#include "test_project_util.h"

using namespace qavi;
using projtest::TempDir;

namespace {
// The designed version names handed to ReadOptions and WriteOptions.
const std::vector<std::string> kDelphi = {"Delphi 7", "Delphi XE"};
const std::vector<std::string> kLazarus = {"Lazarus 0.9.2", "Lazarus 1.6"};
}  // namespace

TEST(OptionsData, EntriesSplitAtTheFirstHash) {
    // Only the first "#" splits, so later ones stay in the path. With no "#", or nothing after it,
    // the path is empty, and a leading "#" gives an empty name.
    const std::pair<const char*, VersionEntry> cases[] = {
        {"Lazarus 1.6#/opt/laz/lazarus", {"Lazarus 1.6", "/opt/laz/lazarus"}},
        {"Lazarus 2#/opt/c#/bin/laz#2", {"Lazarus 2", "/opt/c#/bin/laz#2"}},
        {"Lazarus 3", {"Lazarus 3", ""}},
        {"Lazarus 4#", {"Lazarus 4", ""}},
        {"#/x", {"", "/x"}},
    };
    for (const auto& [entry, split] : cases) EXPECT_EQ(SplitVersionEntry(entry), split) << entry;
    EXPECT_EQ(JoinVersionEntry("L", "/a#b"), "L#/a#b");
}

TEST(OptionsData, RoundTripThroughTheIniFile) {
    TempDir d;
    const std::string file = d / "q.cfg";
    {
        // No [Lazarus] section: the designed versions with empty paths.
        IniFile ini(file);
        OptionsValues v = ReadOptions(ini, kDelphi, kLazarus);
        EXPECT_EQ(v.LazarusEntries, (std::vector<std::string>{"Lazarus 0.9.2#", "Lazarus 1.6#"}));
        EXPECT_EQ(v.DelphiEntries, (std::vector<std::string>{"Delphi 7#", "Delphi XE#"}));
        // With no stored value, LastOption is "Ansicht".
        EXPECT_EQ(v.LastOption, "Ansicht");
        v.DelphiEntries[1] = "Delphi XE#/w/c#/bds.exe";
        v.LazarusEntries.push_back("Lazarus 2.2#/opt/laz #2/lazarus");
        v.LazarusEntries.push_back("#/no/name");  // an entry without name is no key
        v.ResEditor = "/usr/bin/res#edit";
        EXPECT_TRUE(WriteOptions(ini, v, kDelphi));
        ini.UpdateFile();
    }
    IniFile ini(file);
    // Exactly three keys: the entry with no name was not written.
    EXPECT_EQ(ini.ReadSection("Lazarus"), (std::vector<std::string>{"Lazarus 0.9.2", "Lazarus 1.6", "Lazarus 2.2"}));
    EXPECT_EQ(ini.ReadString("Lazarus", "Lazarus 2.2", ""), "/opt/laz #2/lazarus");
    EXPECT_TRUE(ini.ValueExists("Delphi", "Delphi 7"));  // every Delphi key, empty ones too
    EXPECT_EQ(ini.ReadString("Delphi", "Delphi XE", ""), "/w/c#/bds.exe");
    const OptionsValues again = ReadOptions(ini, kDelphi, kLazarus);
    EXPECT_EQ(again.LazarusEntries.back(), "Lazarus 2.2#/opt/laz #2/lazarus");
    EXPECT_EQ(again.DelphiEntries[1], "Delphi XE#/w/c#/bds.exe");
    EXPECT_EQ(again.ResEditor, "/usr/bin/res#edit");
}

TEST(OptionsData, AllLazarusEntriesDeletedGiveTheDesignedListAgain) {
    TempDir d;
    const std::string file = d / "q.cfg";
    projtest::WriteText(file, "[Lazarus]\nLazarus 9=/x\n[Andere]\nk=v\n");
    {
        IniFile ini(file);
        OptionsValues v = ReadOptions(ini, kDelphi, kLazarus);
        EXPECT_EQ(v.LazarusEntries, (std::vector<std::string>{"Lazarus 9#/x"}));
        v.LazarusEntries.clear();
        // Writing an empty Lazarus list removes the section, so reading again falls back to the
        // designed names, and the other section is left as it was.
        WriteOptions(ini, v, kDelphi);
        ini.UpdateFile();
    }
    IniFile ini(file);
    EXPECT_EQ(IniSectionCount(ini, "Lazarus"), 0);
    EXPECT_EQ(ini.ReadString("Andere", "k", ""), "v");
    EXPECT_EQ(ReadOptions(ini, kDelphi, kLazarus).LazarusEntries,
              (std::vector<std::string>{"Lazarus 0.9.2#", "Lazarus 1.6#"}));
}

TEST(OptionsData, ALineBreakCannotForgeKeys) {
    TempDir d;
    const std::string file = d / "q.cfg";
    IniFile ini(file);
    OptionsValues v = ReadOptions(ini, kDelphi, kLazarus);
    v.FileMan = "/bin/fm\n[Optionen]\nMultistart=1";
    v.LazarusEntries = {"Lazarus 1.6#/a\nLazarus 9=/evil"};
    // A value with a line break makes WriteOptions return false and UpdateFile throw. The file
    // read back has neither the keys in the values nor FileMan itself.
    EXPECT_FALSE(WriteOptions(ini, v, kDelphi));
    EXPECT_THROW(ini.UpdateFile(), std::exception);
    IniFile back(file);
    EXPECT_FALSE(back.ValueExists("Optionen", "Multistart"));
    EXPECT_FALSE(back.ValueExists("Lazarus", "Lazarus 9"));
    EXPECT_EQ(back.ReadString("Optionen", "FileMan", "<none>"), "<none>");
}

TEST(OptionsData, LastOptionIsWrittenOnlyForAChosenEntry) {
    TempDir d;
    IniFile ini(d / "q.cfg");
    // An empty name leaves the key unset, and a name is written and read back by ReadOptions.
    WriteLastOption(ini, "");
    EXPECT_FALSE(ini.ValueExists("Options", "LastOption"));
    WriteLastOption(ini, "Lazarus-Programmpfade");
    EXPECT_EQ(ReadOptions(ini, kDelphi, kLazarus).LastOption, "Lazarus-Programmpfade");
}
