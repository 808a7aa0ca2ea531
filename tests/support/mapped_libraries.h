// Which shared libraries the test process has loaded, from the kernel's list of its mappings.
#pragma once

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The mapped files whose path contains `part`, each once.
inline std::vector<std::string> MappedFiles(std::string_view part) {
    std::vector<std::string> found;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const std::size_t path = line.find('/');
        if (path == std::string::npos || line.find(part, path) == std::string::npos)
            continue;
        std::string file = line.substr(path);
        if (found.empty() || found.back() != file)
            found.push_back(std::move(file));
    }
    return found;
}

} // namespace testing_support
