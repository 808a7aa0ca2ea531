// What the printing tests read back from a PDF they printed, through poppler's tools.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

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

// A word pdftotext found, with its box in points on its page (counted from 1).
struct PdfWord {
    int page = 0;
    std::string text;
    double left = 0, top = 0, right = 0, bottom = 0;
};

// Every word of the PDF with its box.
inline std::vector<PdfWord> PdfWords(const std::string& path) {
    const std::string html = CommandOutput("pdftotext -bbox '" + path + "' - 2>/dev/null");
    std::vector<PdfWord> words;
    int page = 0;
    static const std::regex item("<page |<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" "
                                 "xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), item);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (!m[1].matched) {
            ++page;
            continue;
        }
        words.push_back({page, m[5].str(), std::stod(m[1].str()), std::stod(m[2].str()),
                         std::stod(m[3].str()), std::stod(m[4].str())});
    }
    return words;
}

// The pairs of words printed over each other on one page, as "a/b" each after a blank; ""
// when no two overlap. Boxes that touch do not count.
inline std::string OverprintedWords(const std::vector<PdfWord>& words) {
    std::string found;
    for (std::size_t i = 0; i < words.size(); ++i)
        for (std::size_t j = i + 1; j < words.size(); ++j) {
            const PdfWord &a = words[i], &b = words[j];
            const double across = std::min(a.right, b.right) - std::max(a.left, b.left);
            const double down = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
            if (a.page == b.page && across > 0.5 && down > 0.5)
                found += " " + a.text + "/" + b.text;
        }
    return found;
}

} // namespace testing_support
