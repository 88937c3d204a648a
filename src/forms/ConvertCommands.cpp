/*
 * Helpers for converting form files between the VCL, FMX and LCL frameworks. They pick the source
 * framework, derive the two targets and the button and menu captions, and read a target back from
 * a caption. MakeConvertSession strips event handler lines, sets the session fields and then runs
 * ReconvertSession. ReconvertSession rebuilds the grid from the lines, converts it with the parsed
 * rules and refills the object list; call it again after the rules or the minimum IDE change. The
 * remaining helpers start the companion viewer programs with an exchange file and build a test
 * form around converted lines.
 */
#include "forms/ConvertCommands.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>

#include "common/Companions.h"
#include "common/FileUtil.h"
#include "common/Programs.h"
#include "common/TempDir.h"
#include "common/uCommon.h"
#include "forms/ConvertEngine.h"
#include "forms/EventHandlers.h"
#include "forms/FormCommands.h"

namespace qavi {

namespace {

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

}  // namespace

std::string DetectFrameWork(const std::string& fileName, bool haveProject,
                            const std::string& projectFrameWork, const std::string& previous) {
    std::string fw = previous;
    if (!haveProject) {
        static const char* const exts[][2] = {{".dfm", "VCL"}, {".fmx", "FMX"}, {".lfm", "LCL"}};
        if (!fileName.empty())
            for (const auto& e : exts)
                if (!FindCompanion(fileName, e[0]).empty()) fw = e[1];
    } else if (projectFrameWork == "VCL" || projectFrameWork == "FMX" || projectFrameWork == "LCL") {
        fw = projectFrameWork;
    }
    return fw;
}

// Returns the two other frameworks, A first; an unknown name gives empty targets.
ConvTargets TargetsOf(const std::string& frameWork) {
    if (frameWork == "VCL") return {"FMX", "LCL"};
    if (frameWork == "FMX") return {"VCL", "LCL"};
    if (frameWork == "LCL") return {"FMX", "VCL"};
    return {};
}

ConvCaptions CaptionsFor(const ConvTargets& t) {
    ConvCaptions c;
    c.bnConv1 = "Konv. zu " + t.A;
    c.bnConv2 = "Konv. zu " + t.B;
    // With empty targets both buttons read just "Konv. zu ", the menus get captions without a
    // framework name, and mnu_ConvertToLCL keeps its default value.
    if (t.A.empty()) {
        c.mnu_ConvertImageList = "TImageList konvertieren...";
        c.mnu_ConvertTreeView = "TTreeView konvertieren...";
        c.mnu_CopyAndConvert = "Kopieren und konvertieren (Dialog)...";
    } else {
        c.mnu_ConvertImageList = "TImageList zu " + t.A + " konvertieren...";
        c.mnu_ConvertTreeView = "TTreeView zu " + t.A + " konvertieren...";
        c.mnu_CopyAndConvert = "Kopieren und zu " + t.A + " konvertieren (Dialog)...";
        c.mnu_ConvertToLCL = "Kopieren und zu " + t.B + " konvertieren (Dialog)...";
    }
    return c;
}

std::string TargetFromCaption(const std::string& caption, const std::string& previous) {
    // A caption containing "Kopieren und zu LCL" gives LCL at once. Otherwise FMX, VCL and LCL are
    // checked in that order and the last one found wins: a caption naming both FMX and LCL gives
    // LCL, and a caption naming none keeps previous.
    if (Has(caption, "Kopieren und zu LCL")) return "LCL";
    std::string t = previous;
    if (Has(caption, "FMX")) t = "FMX";
    if (Has(caption, "VCL")) t = "VCL";
    if (Has(caption, "LCL")) t = "LCL";
    return t;
}

// Index of the name "Von X zu Y" in kConvertTypes, or -1 when that pair is not listed.
int ConvertTypeIndex(const std::string& sourceFW, const std::string& targetFW) {
    const std::string name = "Von " + sourceFW + " zu " + targetFW;
    for (size_t i = 0; i < kConvertTypes.size(); ++i)
        if (name == kConvertTypes[i]) return static_cast<int>(i);
    return -1;
}

std::array<std::string, 4> ConvertHeaderCaptions(const std::string& sourceFW, const std::string& targetFW) {
    return {"Eigenschaft " + sourceFW, "Eigenschaft " + targetFW, "Wert " + sourceFW, "Wert " + targetFW};
}

ConvertSession MakeConvertSession(std::vector<std::string> lines, const std::string& sourceFW,
                                  const std::string& targetFW, const std::string& lastIde,
                                  const ConvertRuleList& rules) {
    ConvertSession s;
    s.SourceFW = sourceFW;
    s.TargetFW = targetFW;
    RemoveEventHandlerLines(lines);
    s.Lines = std::move(lines);
    // An empty lastIde falls back to the target's default minimum IDE.
    s.MinIDE = MakeMinIdeBox(targetFW, lastIde.empty() ? DefaultMinIde(targetFW) : lastIde);
    s.ConvertType = ConvertTypeIndex(sourceFW, targetFW);
    s.Headers = ConvertHeaderCaptions(sourceFW, targetFW);
    ReconvertSession(s, rules);
    return s;
}

void ReconvertSession(ConvertSession& s, const ConvertRuleList& rules) {
    s.Grid = FillConversionGrid(s.Lines);
    ConvertFormLines(s.MinIDE, s.Grid, s.SourceFW, s.TargetFW, rules.Parsed());
    s.Objects = FillObjectCombo(s.Grid);
}

std::vector<std::string> ObjectBlockForConversion(const std::vector<std::string>& formLines, int line) {
    std::vector<std::string> block;
    // A line outside formLines gives an empty block.
    if (line < 0 || line >= static_cast<int>(formLines.size())) return block;
    AppendObjectBlock(formLines, line, block);
    RemoveEventHandlerLines(block);
    return block;
}

std::string NodeObjectName(const std::string& nodeText) {
    // Takes the text before the first colon and trims it, so " Button1: TButton" gives "Button1";
    // without a colon the whole text is trimmed.
    const size_t colon = nodeText.find(':');
    return Trim(colon == std::string::npos ? nodeText : nodeText.substr(0, colon));
}

bool IsSafeObjectName(const std::string& name) {
    // Accepts only ASCII letters, digits and underscores, with no digit first; an empty name is
    // rejected.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

std::string ExchangeFolder() {
    const std::string dir = PrivateTempDir() + "QAVI/";
    // A folder that already exists is accepted: a failed mkdir is an error only if the folder is
    // still missing afterwards. A new folder gets mode 0700.
    if (g_mkdir(dir.c_str(), 0700) != 0 && !DirectoryExists(dir))
        throw FileError("Der Austauschordner \"" + dir + "\" kann nicht angelegt werden.");
    return dir;
}

ViewerStart TreeViewStart(const std::string& caption, const std::string& exchangeFile) {
    // FMX is tested before VCL, so a caption naming both gives the FMX tree view start; a caption
    // naming neither gives an empty start.
    if (Has(caption, "FMX")) return {kPeekVCL, "ConvertTextForFMXTreeView=" + exchangeFile};
    if (Has(caption, "VCL")) return {kPeekFMX, "ConvertTextForVCLTreeView=" + exchangeFile};
    return {};
}

ViewerStart ImageListStart(const std::string& caption, const std::string& pageFrameWork,
                           const std::string& exchangeFile, const std::string& firstPng) {
    // With FMX in the caption, the page framework chooses the viewer. The LCL case passes the
    // first PNG instead of the exchange file, and any other page framework gives an empty start.
    if (Has(caption, "FMX")) {
        if (pageFrameWork == "VCL") return {kPeekVCL, "ConvertFMXImageList=" + exchangeFile};
        if (pageFrameWork == "LCL") return {kPeekFMX, "ConvertImageList=" + firstPng};
        return {};
    }
    if (Has(caption, "VCL")) return {kPeekFMX, "ConvertImagesForVCLImageList=" + exchangeFile};
    return {};
}

void StartViewer(const ViewerStart& start) { StartProcess({ProgramFilePath(start.Program), start.Argument}); }

std::string FindLineFrom(const std::vector<std::string>& lines, const std::string& text, int from) {
    // A negative from counts as 0. The search returns "" at the first line containing " object ",
    // so it finds only the current object's own lines; such a line cannot match even if it also
    // holds text. A top-level "object" line has no leading space and does not stop the search.
    for (size_t i = static_cast<size_t>(std::max(from, 0)); i < lines.size(); ++i) {
        if (lines[i].find(" object ") != std::string::npos) return {};
        if (lines[i].find(text) != std::string::npos) return lines[i];
    }
    return {};
}

TestForm MakeTestForm(const std::string& convertType, const std::vector<std::string>& source,
                      const std::vector<std::string>& output) {
    TestForm f;
    const int type = [&] {
        for (size_t i = 0; i < kConvertTypes.size(); ++i)
            if (convertType == kConvertTypes[i]) return static_cast<int>(i);
        return -1;
    }();
    if (type < 0) return f;
    // Types 0 and 4 convert to FMX, and types 1 and 5 (below) to VCL; every other listed type
    // converts to LCL.
    const bool toFmx = type == 0 || type == 4;
    // A size read from the source form, + add; def when there is no such line, def + add when
    // the line holds no number.
    auto sizeOf = [&](const char* key, int def, int add) {
        // Matching is by substring from the top, so the key "Width" also matches a "ClientWidth"
        // line that comes first. For FMX, a line "  ClientWidth = 700" gives 724.
        const std::string line = FindLineFrom(source, key, 0);
        if (line.empty()) return def;
        const size_t eq = line.find('=');
        int v = def;
        if (eq != std::string::npos) TryStrToInt(Trim(line.substr(eq + 1)), v);
        return v + add;
    };
    int width = 800, height = 640;
    // An FMX test form takes Height and Width, grown by 24 over the source's client size; the
    // other frameworks take ClientHeight and ClientWidth, copied from the source's Height and
    // Width.
    if (toFmx) {
        width = sizeOf("ClientWidth", 800, 24);
        height = sizeOf("ClientHeight", 640, 24);
        f.Lines = {"object FormTest: TForm", "  Height = " + std::to_string(height),
                   "  Width = " + std::to_string(width)};
        f.FileName = "NewObj.fmx";
        f.Program = kPeekFMX;
    } else {
        width = sizeOf("Width", 800, 0);
        height = sizeOf("Height", 640, 0);
        f.Lines = {"object FormTest: TForm", "  ClientHeight = " + std::to_string(height),
                   "  ClientWidth = " + std::to_string(width)};
        const bool toVcl = type == 1 || type == 5;
        f.FileName = toVcl ? "NewObj.dfm" : "NewObj.lfm";
        f.Program = toVcl ? kPeekVCL : kPeekLCL;
    }
    // The converted lines go between the header lines and the closing "end".
    f.Lines.insert(f.Lines.end(), output.begin(), output.end());
    f.Lines.push_back("end");
    return f;
}

}  // namespace qavi
