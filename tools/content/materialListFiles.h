// Material list files (".dml") for generated content: the text form, one material name a
// line. Names are file names only; the textures lie beside the list.
#pragma once

#include <string>
#include <vector>

namespace MaterialListFiles {

std::string buildMaterialListFile(const std::vector<std::string>& names);

} // namespace MaterialListFiles
