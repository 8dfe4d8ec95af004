// The ".dml" text writer.
#include "content/materialListFiles.h"

namespace MaterialListFiles {

std::string buildMaterialListFile(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) {
        out += name;
        out += '\n';
    }
    return out;
}

} // namespace MaterialListFiles
