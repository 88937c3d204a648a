#include <gtest/gtest.h>

#include <filesystem>

#include "common/Companions.h"
#include "common/uCommon.h"
#include "forms/FormTree.h"
#include "shell/FileTypes.h"
#include "test_project_util.h"

using namespace qavi;

// Companion files are found whatever the letter case of their extension on disk.
TEST(Companions, ExtensionInAnyCase) {
    projtest::TempDir d;
    for (const char* f : {"UNIT1.PAS", "UNIT1.DFM", "Unit2.pas", "Unit2.Lfm", "Unit2.LFM", "Three.pas",
                          "three.dfm", "Four.pas", "Project1.DPR", "Project1.DPROJ", "Five.pas", "Five.fmx",
                          "Five.DFM"})
        d.Write(f);
    std::filesystem::create_directory(d.path / "Six.dfm");  // a folder is no form file
    d.Write("Six.pas");

    struct Case {
        const char* file;
        const char* ext;
        const char* found;  // "" none
    };
    const std::vector<Case> cases = {
        {"UNIT1.PAS", ".dfm", "UNIT1.DFM"},
        {"UNIT1.DFM", ".pas", "UNIT1.PAS"},
        {"Unit2.pas", ".lfm", "Unit2.LFM"},   // of two spellings the smaller name, every time
        {"Three.pas", ".dfm", ""},            // the name itself keeps its case
        {"Four.pas", ".dfm", ""},
        {"Project1.DPR", ".dproj", "Project1.DPROJ"},
        {"Five.pas", ".fmx", "Five.fmx"},     // the exact spelling first
        {"Six.pas", ".dfm", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.ext);
        const std::string want = *c.found ? d / c.found : "";
        EXPECT_EQ(FindCompanion(d / c.file, c.ext), want);
        EXPECT_EQ(CompanionPath(d / c.file, c.ext), *c.found ? want : ChangeFileExt(d / c.file, c.ext));
    }
    // Several extensions: the first one found in their order.
    EXPECT_EQ(FindCompanion(d / "Five.pas", {".dfm", ".fmx", ".lfm"}), d / "Five.DFM");
    EXPECT_EQ(FormFileOf(d / "UNIT1.PAS"), d / "UNIT1.DFM");
    EXPECT_EQ(FormFileOf(d / "Unit2.pas"), d / "Unit2.LFM");
    EXPECT_EQ(UnitOfFormFile(d / "UNIT1.DFM"), d / "UNIT1.PAS");
    EXPECT_EQ(UnitOfFormFile(d / "Seven.DFM"), d / "Seven.pas");  // none: the name with ".pas"
    EXPECT_EQ(FindCompanion("", ".dfm"), "");
    EXPECT_EQ(FindCompanion(d / "missing/UNIT1.PAS", ".dfm"), "");
}
