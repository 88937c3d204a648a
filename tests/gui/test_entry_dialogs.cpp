/*
 * Tests the files dialog and the project dialog, using a chooser hook that records every picker
 * request and answers with a set path or cancels. The files dialog must take the chosen file, fill
 * its short name only while that name is empty, and store line breaks in its note as character 2.
 * The project dialog is checked for framework and version detection from Delphi and Lazarus
 * projects and from a missing file. It is also checked for taking a picture out of an icon, where
 * a damaged icon shows an error and keeps the earlier picture. Icons are built in memory in the
 * ICO layout from PNG images.
 */
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "GuiTestUtil.h"
#include "common/ModalRun.h"
#include "projects/FFilesDlg.h"
#include "projects/FProjDlg.h"
#include "projects/IdeVersions.h"
#include "../core/test_project_util.h"

using namespace qavi;
using namespace qavi::test;

namespace {

using projtest::Fixture;

// Installs the hook on construction and removes it on destruction. seen collects each request, so
// tests can check start folders and filters.
struct Chooser {
    std::vector<ChooserRequest> seen;
    std::string answer;  // "" cancels
    Chooser() {
        SetChooserHook([this](ChooserRequest& r) {
            seen.push_back(r);
            if (!answer.empty()) r.files = {answer};
            return !answer.empty();
        });
    }
    ~Chooser() { SetChooserHook(nullptr); }
};

std::string Png(int side, uint32_t rgba) { return projtest::Png(side, side, rgba); }

// An icon file whose images are PNGs of the given sides.
std::string Ico(const std::vector<int>& sides) {
    // Writes the ICO directory: a 6-byte header (reserved 0, type 1, image count), then one
    // 16-byte entry per image, then the PNG data in order. Offsets start after the directory. With
    // four images the first one begins at 6 + 16*4 = 70, and each later one starts right after the
    // previous image's bytes.
    std::vector<std::string> data;
    for (int s : sides) data.push_back(Png(s, 0x336699FF));
    auto put16 = [](std::string& o, uint32_t v) { o += char(v & 0xFF), o += char((v >> 8) & 0xFF); };
    auto put32 = [&](std::string& o, uint32_t v) { put16(o, v & 0xFFFF), put16(o, v >> 16); };
    std::string o;
    put16(o, 0), put16(o, 1), put16(o, static_cast<uint32_t>(sides.size()));
    uint32_t off = 6 + 16 * static_cast<uint32_t>(sides.size());
    for (size_t i = 0; i < sides.size(); ++i) {
        // A side of 256 or more is stored as 0, which the ICO format reads as 256. The colour
        // count and reserved bytes are 0.
        o += char(sides[i] >= 256 ? 0 : sides[i]), o += char(sides[i] >= 256 ? 0 : sides[i]), o += '\0', o += '\0';
        // One plane, 32 bits per pixel, the PNG's byte size and its offset in the file.
        put16(o, 1), put16(o, 32), put32(o, static_cast<uint32_t>(data[i].size())), put32(o, off);
        off += static_cast<uint32_t>(data[i].size());
    }
    for (auto& d : data) o += d;
    return o;
}

// Decodes the bytes with a GdkPixbuf loader and returns the image width, or 0 if no image came
// out.
int PictureSide(const std::string& bytes) {
    GdkPixbufLoader* l = gdk_pixbuf_loader_new();
    gdk_pixbuf_loader_write(l, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
    gdk_pixbuf_loader_close(l, nullptr);
    GdkPixbuf* pb = gdk_pixbuf_loader_get_pixbuf(l);
    int w = pb ? gdk_pixbuf_get_width(pb) : 0;
    g_object_unref(l);
    return w;
}

}  // namespace

TEST(FilesDialog, ChoosingAFileFillsAnEmptyShortNameOnly) {
    Chooser chooser;
    TF_FilesDlg dlg(nullptr);
    chooser.answer = "/doc/Handbuch.v2.pdf";
    dlg.bnOpenPr.clicked();
    EXPECT_EQ(dlg.FileName(), "/doc/Handbuch.v2.pdf");
    // The short name is the file name without its last extension, so "Handbuch.v2.pdf" gives
    // "Handbuch.v2".
    EXPECT_EQ(dlg.Description(), "Handbuch.v2");
    chooser.answer = "/doc/Anderes.chm";
    dlg.bnOpenPr.clicked();
    EXPECT_EQ(dlg.FileName(), "/doc/Anderes.chm");
    // The name is no longer empty, so a second choice leaves it alone.
    EXPECT_EQ(dlg.Description(), "Handbuch.v2");
    chooser.answer = "";
    dlg.bnOpenPr.clicked();
    // A cancelled choice keeps the file name.
    EXPECT_EQ(dlg.FileName(), "/doc/Anderes.chm");
    ASSERT_EQ(chooser.seen.size(), 3u);
    EXPECT_EQ(chooser.seen[0].filters.size(), 3u);
    EXPECT_EQ(chooser.seen[0].filters[1].name, "PDF-Daeien");
    // Notes keep CR LF as character 2.
    dlg.SetInfo("a\x02" "b");
    EXPECT_EQ(dlg.mInfo.get_buffer()->get_text(), "a\nb");
    EXPECT_EQ(dlg.Info(), "a\x02" "b");
}

TEST(ProjectDialog, DetectionByFrameworkAndVersionLists) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    // A Delphi project whose .dproj says "None": no framework selected, list unchanged.
    WriteText(cfg.File("None.dpr"), "program None;\nuses\n  Forms;\nbegin\nend.\n");
    WriteText(cfg.File("None.dproj"), "<Project>\n<ProjectVersion>18.2</ProjectVersion>\n<FrameworkType>None</FrameworkType>\n</Project>\n");
    {
        TF_ProjDlg dlg(nullptr);
        dlg.SetVersionItems({"A", "B"});
        dlg.SetProjectFile(cfg.File("None.dpr"));
        dlg.bnAutoClick();
        EXPECT_EQ(dlg.FrameWork(), "");
        EXPECT_EQ(dlg.VersionItems(), (std::vector<std::string>{"A", "B"}));
        // Detection fills FDevVersion and FFrameWork. With framework "None", however, the visible
        // framework and version selections stay empty and the list is left untouched.
        EXPECT_EQ(dlg.FDevVersion, "Delphi 10 Seattle");
        EXPECT_EQ(dlg.FFrameWork, "None");
        EXPECT_EQ(dlg.DevVersion(), "");
    }
    // A Lazarus project with a version the list lacks: added to the dialog's list and selected.
    {
        TF_ProjDlg dlg(nullptr);
        dlg.SetProjectFile(Fixture("lazarus/app/LazApp.lpr"));
        dlg.bnAutoClick();
        EXPECT_EQ(dlg.FrameWork(), "LCL");
        // The detected version is appended to the Lazarus list and selected.
        std::vector<std::string> expect = LazarusVersionList();
        expect.push_back("Lazarus 1.2.6.0");
        EXPECT_EQ(dlg.VersionItems(), expect);
        EXPECT_EQ(dlg.DevVersion(), "Lazarus 1.2.6.0");
        // "FMX" keeps the list of the framework before; "VCL" brings the Delphi list.
        dlg.SelectFramework("FMX");
        EXPECT_EQ(dlg.VersionItems(), expect);
        dlg.SelectFramework("VCL");
        EXPECT_EQ(dlg.VersionItems(), DelphiVersionList());
    }
    // A missing project file detects nothing.
    {
        TF_ProjDlg dlg(nullptr);
        dlg.SetProjectFile(cfg.File("fehlt.dpr"));
        dlg.bnAutoClick();
        // With nothing to detect the defaults remain: VCL with the single item "Delphi".
        EXPECT_EQ(dlg.FrameWork(), "VCL");
        EXPECT_EQ(dlg.VersionItems(), std::vector<std::string>{"Delphi"});
        EXPECT_EQ(dlg.DevVersion(), "Delphi");
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(ProjectDialog, PictureFromIconsAndFileChoice) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    Chooser chooser;
    WriteText(cfg.File("app.ico"), Ico({16, 48, 32, 256}));
    // A file that begins like an icon but is cut short, so loading it must fail.
    WriteText(cfg.File("kaputt.ico"), std::string("\0\0\1\0\5\0", 6) + "kurz");
    TF_ProjDlg dlg(nullptr);
    dlg.SetProjectFile(Fixture("delphi/app/App.dpr"));

    chooser.answer = cfg.File("app.ico");
    dlg.Button1.clicked();
    ASSERT_FALSE(dlg.Picture().empty());
    // Out of images with sides 16, 48, 32 and 256, the picture taken is 32 pixels wide.
    EXPECT_EQ(PictureSide(dlg.Picture()), 32);
    // The picker starts in the project file's folder.
    EXPECT_EQ(chooser.seen.back().start, Fixture("delphi/app/"));
    const std::string chosen = dlg.Picture();

    // A damaged icon gives the error and keeps the picture.
    chooser.answer = cfg.File("kaputt.ico");
    dlg.Button1.clicked();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, MsgKind::Error);
    EXPECT_EQ(dlg.Picture(), chosen);

    // Detection finds an executable without icon: the chosen picture stays.
    dlg.bnAutoClick();
    // Detection finds no icon in the executable, so the picture chosen before is not replaced.
    EXPECT_EQ(dlg.Picture(), chosen);
    EXPECT_EQ(dlg.DevVersion(), "Delphi 10 Seattle");

    // "..." takes the file, fills an empty name and detects.
    TF_ProjDlg other(nullptr);
    chooser.answer = Fixture("lazarus/app/LazApp.lpr");
    other.bnOpenPr.clicked();
    EXPECT_EQ(other.ProjectFile(), Fixture("lazarus/app/LazApp.lpr"));
    EXPECT_EQ(other.ProjectName(), "LazApp");
    EXPECT_EQ(other.FrameWork(), "LCL");
    // The project picker's first filter covers both Delphi and Lazarus project files.
    EXPECT_EQ(chooser.seen.back().filters.at(0).name, "Projektdateien (*.dpr, *.lpr)");
}
