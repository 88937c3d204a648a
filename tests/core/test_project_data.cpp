/*
 * Tests two lookups that touch no disk. GetDelphiVersionName maps a version string to a product
 * name by scanning a table in which each later matching row overrides the earlier ones.
 * DelphiVersionList returns 23 names in release order. ExpandProjectFileName turns a
 * project-relative name into an absolute path against ProjectDir once a project is set.
 */
#include <gtest/gtest.h>

#include "common/Project.h"
#include "common/uCommon.h"
#include "projects/IdeVersions.h"

using namespace qavi;

TEST(ProjectData, DelphiVersionNames) {
    const struct {
        const char* version;
        const char* name;
    } cases[] = {
        {"18.2", "Delphi 10 Seattle"}, {"15.3", "Delphi XE5"}, {"11.1", ""},
        {"16.1", "Delphi XE7"},        {"12.0", "Delphi 2010"}, {"14.4", "Delphi XE3"},
        {"19.0", "Delphi 10 Berlin"},  {"", ""},
        // every matching row counts and the last one wins: "12.3" holds no later key,
        // "13.4" neither, but "15.16" holds "15.1" and then "16".
        {"12.3", "Delphi XE"},         {"15.16", "Delphi XE7"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetDelphiVersionName(c.version), c.name) << c.version;

    const std::vector<std::string> names = DelphiVersionList();
    ASSERT_EQ(names.size(), 23u);
    EXPECT_EQ(names[0], "Delphi 1");
    EXPECT_EQ(names[11], "Delphi 2009");
    EXPECT_EQ(names[22], "Delphi 10 Berlin");
}

TEST(ProjectData, ExpandProjectFileName) {
    TProjectState project;
    // Without a current project the name comes back untouched, backslashes and .. included.
    EXPECT_EQ(ExpandProjectFileName(project, "lib\\A.pas"), "lib\\A.pas");  // no project: unchanged
    EXPECT_EQ(ExpandProjectFileName(project, "../x.pas"), "../x.pas");

    // Backslashes become slashes, . and .. are folded, climbing above the root stops at /, and an
    // absolute name is kept as it is.
    project.CurrentProject.emplace().ProjectDir = "/p/prj/";
    const struct {
        const char* name;
        const char* full;
    } cases[] = {
        {"Unit1.pas", "/p/prj/Unit1.pas"},
        {"../lib/A.pas", "/p/lib/A.pas"},
        {"../../A.pas", "/A.pas"},
        {"..\\lib\\A.pas", "/p/lib/A.pas"},
        {"lib\\sub\\B.pas", "/p/prj/lib/sub/B.pas"},
        {"sub/B.pas", "/p/prj/sub/B.pas"},
        {"sub/../C.pas", "/p/prj/C.pas"},
        {"./D.pas", "/p/prj/D.pas"},
        {"../../../../E.pas", "/E.pas"},
        {"/abs/F.pas", "/abs/F.pas"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExpandProjectFileName(project, c.name), c.full) << c.name;

    project.CurrentProject->ProjectDir = "/p/prj";  // the trailing "/" is optional
    EXPECT_EQ(ExpandProjectFileName(project, "Unit1.pas"), "/p/prj/Unit1.pas");
}
