/*
 * Supplies the shared host that keeps every default, and the minimum-IDE entries drawn from a
 * host, so an overriding host's version lists reach the window.
 */
#include "forms/ConvertHost.h"

namespace qavi {

ConvertHost& NoConvertHost() {
    static ConvertHost host;
    return host;
}

std::vector<std::string> MinIdeItems(ConvertHost& host, const std::string& targetFW) {
    std::vector<std::string> items = {"Alle"};
    const std::vector<std::string> versions = targetFW == "LCL" ? host.LazarusVersions() : host.DelphiVersions();
    items.insert(items.end(), versions.begin(), versions.end());
    return items;
}

}  // namespace qavi
