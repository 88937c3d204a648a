/*
 * Holds the two case-blind word tables behind LookupKeyword and LookupContextWord; each is built
 * once on first use and returns 0 for a word it does not hold.
 */
#include "platform/codeview/LexPascal.h"

#include "platform/codeview/LexKeywords.h"

namespace qavi::codeview::pas {

namespace {
// The table lives in this function, so LookupKeyword shares one instance, built on the first call.
const KeywordTable& Keywords() {
    // Ids are the Kw values, so the reserved words and the directives shown as keywords share one
    // table; its 86 entries need at least 344 slots, which rounds up to 512.
    static const KeywordTable table{
        {"and", KwAnd}, {"array", KwArray}, {"as", KwAs}, {"asm", KwAsm}, {"begin", KwBegin},
        {"case", KwCase}, {"class", KwClass}, {"const", KwConst}, {"constructor", KwConstructor},
        {"destructor", KwDestructor}, {"dispinterface", KwDispinterface}, {"div", KwDiv},
        {"do", KwDo}, {"downto", KwDownto}, {"else", KwElse}, {"end", KwEnd},
        {"except", KwExcept}, {"exports", KwExports}, {"file", KwFile},
        {"finalization", KwFinalization}, {"finally", KwFinally}, {"for", KwFor},
        {"function", KwFunction}, {"goto", KwGoto}, {"if", KwIf},
        {"implementation", KwImplementation}, {"in", KwIn}, {"inherited", KwInherited},
        {"initialization", KwInitialization}, {"inline", KwInline}, {"interface", KwInterface},
        {"is", KwIs}, {"label", KwLabel}, {"library", KwLibrary}, {"mod", KwMod}, {"nil", KwNil},
        {"not", KwNot}, {"object", KwObject}, {"of", KwOf}, {"or", KwOr}, {"out", KwOut},
        {"packed", KwPacked}, {"procedure", KwProcedure}, {"program", KwProgram},
        {"property", KwProperty}, {"raise", KwRaise}, {"record", KwRecord}, {"repeat", KwRepeat},
        {"resourcestring", KwResourcestring}, {"set", KwSet}, {"shl", KwShl}, {"shr", KwShr},
        {"string", KwString}, {"then", KwThen}, {"threadvar", KwThreadvar}, {"to", KwTo},
        {"try", KwTry}, {"type", KwType}, {"unit", KwUnit}, {"until", KwUntil}, {"uses", KwUses},
        {"var", KwVar}, {"while", KwWhile}, {"with", KwWith}, {"xor", KwXor},
        {"absolute", KwAbsolute}, {"abstract", KwAbstract}, {"assembler", KwAssembler},
        {"cdecl", KwCdecl}, {"deprecated", KwDeprecated}, {"dynamic", KwDynamic},
        {"external", KwExternal}, {"forward", KwForward}, {"operator", KwOperator},
        {"overload", KwOverload}, {"override", KwOverride}, {"private", KwPrivate},
        {"protected", KwProtected}, {"public", KwPublic}, {"published", KwPublished},
        {"reintroduce", KwReintroduce}, {"safecall", KwSafecall}, {"sealed", KwSealed},
        {"stdcall", KwStdcall}, {"strict", KwStrict}, {"virtual", KwVirtual},
    };
    return table;
}
}  // namespace

uint8_t LookupContextWord(const char* p, size_t n) {
    // Words that are keywords only in some places; Scan looks here only after LookupKeyword
    // misses, and ContextKeyword decides each use. Its 26 entries give 128 slots.
    static const KeywordTable table{
        {"on", WOn}, {"read", WRead}, {"write", WWrite}, {"default", WDefault}, {"stored", WStored},
        {"index", WIndex}, {"message", WMessage}, {"static", WStatic}, {"helper", WHelper},
        {"reference", WReference}, {"final", WFinal}, {"platform", WPlatform},
        {"implements", WImplements}, {"nodefault", WNodefault}, {"export", WExport},
        {"register", WRegister}, {"varargs", WVarargs}, {"name", WName}, {"readonly", WReadonly},
        {"writeonly", WWriteonly}, {"dispid", WDispid}, {"automated", WAutomated},
        {"package", WPackage}, {"contains", WContains}, {"requires", WRequires}, {"winapi", WWinapi},
    };
    // Returns WNone (0) for any other word, including any longer than 15 bytes.
    return table.find(p, n);
}

uint8_t LookupKeyword(const char* p, size_t n) {
    // A static reference to the shared table, so later calls skip the call to Keywords().
    static const KeywordTable& table = Keywords();
    return table.find(p, n);
}

}  // namespace qavi::codeview::pas
