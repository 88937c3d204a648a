// The conversion commands of an editor window as plain functions: the framework of a page and
// the captions that name the targets, the copy-and-convert setup, the object blocks handed to
// the viewer programs, their exchange files and parameters, and the test form.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "forms/ConvertGrid.h"
#include "forms/ConvertLists.h"
#include "forms/ViewerLink.h"

namespace qavi {

inline constexpr const char* kMsgFormNodeNotConvertible =
    "Der Mutter-Knoten (=Form) kann nicht konvertiert werden.\n\n"
    "Bitte wählen Sie in der Strukturliste einen oder mehrere Einträge unter dem Form-Objekt aus.";
inline constexpr const char* kMsgSelectTreeView =
    "Bitte wählen Sie in der Strukturansicht zunächst die gewünschte TTreeView aus!";
inline constexpr const char* kMsgSelectImageList =
    "Bitte wählen Sie in der Strukturansicht zunächst die gewünschte TImageList aus!";
inline constexpr const char* kMsgUnsafeObjectName =
    "Der Objektname ist kein gültiger Bezeichner; es wird keine Austauschdatei geschrieben.";

// ---- framework and captions ----

// The framework of a page. Without a project: ".dfm", ".fmx", ".lfm" beside fileName are
// tested in this order, each one found sets "VCL", "FMX", "LCL" (a later one wins). With a
// project: its framework when it is one of the three. Otherwise previous stays.
std::string DetectFrameWork(const std::string& fileName, bool haveProject,
                            const std::string& projectFrameWork, const std::string& previous);

// The two targets of a framework ("" and "" for none of the three).
struct ConvTargets {
    std::string A, B;
};
ConvTargets TargetsOf(const std::string& frameWork);

// The captions of the conversion commands for targets A and B. mnu_ConvertToLCL is "" when it
// keeps its caption (A empty).
struct ConvCaptions {
    std::string bnConv1, bnConv2;
    std::string mnu_ConvertImageList, mnu_ConvertTreeView, mnu_CopyAndConvert, mnu_ConvertToLCL;
};
ConvCaptions CaptionsFor(const ConvTargets& t);

// The target of copy-and-convert named by the sender's caption: "LCL" for
// "Kopieren und zu LCL", else the last of "FMX", "VCL", "LCL" it contains; previous when none.
std::string TargetFromCaption(const std::string& caption, const std::string& previous);

// ---- copy and convert ----

// The six conversion kinds of the conversion window, in list order.
inline constexpr std::array<const char*, 6> kConvertTypes = {
    "Von VCL zu FMX", "Von FMX zu VCL", "Von VCL zu LCL", "Von FMX zu LCL", "Von LCL zu FMX", "Von LCL zu VCL"};
// Index into kConvertTypes; -1 for another pair.
int ConvertTypeIndex(const std::string& sourceFW, const std::string& targetFW);
// The captions of header sections 1, 2, 4 and 5: "Eigenschaft <src>", "Eigenschaft <dst>",
// "Wert <src>", "Wert <dst>".
std::array<std::string, 4> ConvertHeaderCaptions(const std::string& sourceFW, const std::string& targetFW);


// What copy-and-convert hands to the conversion window: the frameworks, the window's choices,
// the converted grid and the lines it was filled from.
struct ConvertSession {
    std::string SourceFW, TargetFW;
    MinIdeBox MinIDE;
    int ConvertType = -1;
    std::array<std::string, 4> Headers;
    std::vector<std::string> Lines;  // the selected objects' text without event lines
    ConvGrid Grid;                   // filled and converted with the loaded rules
    std::vector<ObjectComboItem> Objects;
};
// Builds the session: event lines removed, the minimum-IDE box with lastIde selected ("" =
// the default of the target), grid filled and converted with rules.
ConvertSession MakeConvertSession(std::vector<std::string> lines, const std::string& sourceFW,
                                  const std::string& targetFW, const std::string& lastIde,
                                  const ConvertRuleList& rules);
// The converted grid again from the session's lines (after the rule lists or the minimum IDE
// changed); edits of the grid are lost.
void ReconvertSession(ConvertSession& s, const ConvertRuleList& rules);

// ---- viewer programs ----

// kPeekVCL and kPeekFMX come with the form pages' viewer link.
inline constexpr const char* kPeekLCL = "PeekLCL.exe";

// The block of the object whose line is `line` in the form text, without event lines: from the
// line to the first later one with as many leading blanks. Empty for a line out of range.
std::vector<std::string> ObjectBlockForConversion(const std::vector<std::string>& formLines, int line);
// The object name of a node text: the text before its first ":", trimmed.
std::string NodeObjectName(const std::string& nodeText);
// Whether name may become part of a file name: a Pascal identifier of ASCII letters, digits and
// "_", not starting with a digit.
bool IsSafeObjectName(const std::string& name);

// The exchange folder for the viewer programs: "QAVI/" below the private temporary folder
// (made with mode 0700). Throws FileError when it cannot be made.
std::string ExchangeFolder();

// A viewer start: program file name (looked up with ProgramFilePath) and its one argument.
struct ViewerStart {
    std::string Program;
    std::string Argument;
    bool operator==(const ViewerStart&) const = default;
};
// Tree view: caption with "FMX" starts PeekVCL with "ConvertTextForFMXTreeView=" + file,
// with "VCL" PeekFMX with "ConvertTextForVCLTreeView=" + file; empty Program for neither.
ViewerStart TreeViewStart(const std::string& caption, const std::string& exchangeFile);
// Image list: caption with "FMX": on a VCL page PeekVCL with "ConvertFMXImageList=" + file; on
// an LCL page PeekFMX with "ConvertImageList=" + firstPng. Caption with "VCL": PeekFMX with
// "ConvertImagesForVCLImageList=" + file.
ViewerStart ImageListStart(const std::string& caption, const std::string& pageFrameWork,
                           const std::string& exchangeFile, const std::string& firstPng);

// Starts the viewer program (ProgramFilePath of its name) with its argument as one element of
// the argument vector. Throws ProgramError when it cannot be started.
void StartViewer(const ViewerStart& start);

// ---- test form ----

// The first line from index `from` on that contains text; "" when a line with " object " or the
// end comes first.
std::string FindLineFrom(const std::vector<std::string>& lines, const std::string& text, int from);
// The test form for the converted output of conversion kind convertType (an entry of
// kConvertTypes), sized after the source form; its file name ("NewObj.fmx", ".dfm", ".lfm")
// and the viewer that shows it. Empty FileName for an unknown kind.
struct TestForm {
    std::vector<std::string> Lines;
    std::string FileName;
    std::string Program;
    std::string ArgumentPrefix = "CreateNewTestObject=";
};
TestForm MakeTestForm(const std::string& convertType, const std::vector<std::string>& source,
                      const std::vector<std::string>& output);

}  // namespace qavi
