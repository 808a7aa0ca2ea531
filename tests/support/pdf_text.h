// What the printing tests read back from a PDF they printed, through poppler's tools.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

namespace testing_support {

// The standard output of a shell command ("" when it cannot run).
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// The page count pdfinfo gives, -1 when it gives none.
inline int PdfPages(const std::string& path) {
    const std::string info = CommandOutput("pdfinfo '" + path + "' 2>/dev/null");
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// The text of every page in layout order.
inline std::string PdfText(const std::string& path) {
    return CommandOutput("pdftotext -layout '" + path + "' - 2>/dev/null");
}

// The words of `line` (split at blanks) that `text` does not hold whole, each after a blank;
// "" when every one is there.
inline std::string MissingWords(const std::string& text, const std::string& line) {
    std::string missing;
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        const std::string word = line.substr(start, end - start);
        if (!word.empty() && !std::regex_search(text, std::regex("(^|\\s)" + word + "(\\s|$)")))
            missing += " " + word;
        start = end + 1;
    }
    return missing;
}

} // namespace testing_support
