#include "platform/profile.h"
#include "platform/replace_file.h"

#include "platform/file_handle.h"
#include "platform/file_lock.h"
#include "platform/paths.h"
#include "platform/safe_copy_check.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

// What the profile functions skip around keys and values.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Three pieces as one line of text, appended into one buffer.
std::string Concat(std::string_view a, std::string_view b, std::string_view c) {
    std::string out;
    out.reserve(a.size() + b.size() + c.size());
    out.append(a).append(b).append(c);
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The name of a section header line, or nullopt when the line is no header. A header without
// its ']' names the rest of the line.
std::optional<std::string_view> HeaderName(std::string_view line) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() != '[')
        return std::nullopt;
    t.remove_prefix(1);
    size_t close = t.find(']');
    if (close != std::string_view::npos)
        t = t.substr(0, close);
    return Trim(t);
}

bool IsComment(std::string_view line) {
    std::string_view t = Trim(line);
    return !t.empty() && t.front() == ';';
}

// Splits a key line into its key and value; nullopt for lines without '=' and comments.
std::optional<std::pair<std::string_view, std::string_view>> KeyValue(std::string_view line) {
    if (IsComment(line) || HeaderName(line))
        return std::nullopt;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return std::make_pair(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
}

bool HasLineBreak(std::string_view s) {
    return s.find('\n') != std::string_view::npos || s.find('\r') != std::string_view::npos;
}

// Whether a file's bytes can be settings at all: text has no control characters but tab, the
// line ends, vertical tab, form feed and the Ctrl+Z that DOS editors leave at a file's end.
// Binary data (or a file whose in-place save was cut off, which begins with a NUL) has them.
bool LooksLikeText(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\v' && byte != '\f' &&
            byte != '\r' && byte != 0x1A)
            return false;
    }
    return true;
}

// Writes never race each other inside the program; the last one to rename wins between programs.
std::mutex g_writeMutex;

} // namespace

std::filesystem::path ProfileDirectory() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base;
    // A relative XDG_CONFIG_HOME is invalid by the base-directory rules and is ignored.
    if (xdg && *xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home && *home ? home : "/") / ".config";
    }
    return base / "velmora";
}

std::filesystem::path DefaultProfilePath(std::string_view fileName) {
    return ProfileDirectory() / std::string(fileName);
}

std::optional<int> ParseProfileInt(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    // Accumulate towards the limit so that no digit string can overflow.
    long long value = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > limit) {
            value = limit;
            break;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

bool ProfileFile::Load(const std::filesystem::path& path) {
    lines_.clear();
    source_.clear();
    loadError_.clear();
    putBack_.clear();
    Invalidate();
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found && ec.value() == ENOTDIR) {
        // A file stands where a folder of the path should be: nothing could ever be kept.
        loadError_ = std::strerror(ENOTDIR);
        for (std::filesystem::path folder = FileBehindLinks(path).parent_path(); !folder.empty();
             folder = folder.parent_path()) {
            std::error_code folderError;
            const auto type = std::filesystem::status(folder, folderError).type();
            if (type != std::filesystem::file_type::not_found) {
                if (type != std::filesystem::file_type::directory)
                    loadError_ = folder.string() + " is a file, not a folder";
                break;
            }
            if (folder == folder.parent_path())
                break;
        }
        return false;
    }
    if (status.type() == std::filesystem::file_type::not_found)
        return true;
    if (ec) {
        loadError_ = ec.message();
        return false;
    }
    if (status.type() != std::filesystem::file_type::regular) {
        loadError_ = status.type() == std::filesystem::file_type::directory ? std::strerror(EISDIR)
                                                                            : "Not a regular file";
        return false;
    }
    const SaveLook look = LookAtLeftSaves(path.string());
    if (look.held) {
        loadError_ = kHeldForRead;
        return false;
    }
    const std::vector<LeftCopy>& left = look.left;
    std::string text;
    {
        // Read as every file the programs save is read: after a save of it that runs now.
        std::string reason;
        const FileHandle file = OpenRegularFile(path.string(), &reason);
        if (!file.IsOpen()) {
            loadError_ = reason;
            return false;
        }
        char block[16384];
        int error = 0;
        for (std::size_t got; (got = ReadFully(file, block, sizeof block, &error)) > 0;)
            text.append(block, got);
        if (error != 0) {
            loadError_ = std::strerror(error);
            return false;
        }
    }
    if (!LooksLikeText(text)) {
        loadError_ = "Not a text file";
        // A save written in place and cut off part way leaves it so, and its old text beside
        // it: the settings of before that save are all there is to go on.
        if (left.empty() || !BeginsAsSaveUnderWay(text))
            return false;
        const LeftCopy& copy = left.front();
        // The copy is named only where it is still there: the read, or the put-back, may have
        // waited for another program, which may have put it back and removed it meanwhile.
        const auto gone = [&copy](const std::string& which) {
            return CopyGoneText(which, copy.path);
        };
        if (!LooksLikeText(copy.old)) {
            loadError_ += "; " + (CopyStillThere(copy.path)
                                      ? "what it held before a save that did not finish is kept "
                                        "in " +
                                            copy.path.string()
                                      : gone("the copy of what it held before a save that did "
                                             "not finish"));
            return false;
        }
        // Put back as it was, its mode too, only over the file as it was read: one that another
        // program has saved since is read anew.
        OverNewerCheck asRead;
        asRead.onlyAsSeen = look.seen.value_or(FileSeen{});
        const SaveOutcome saved = ReplaceFile(path.string(), copy.old, std::nullopt, &asRead);
        if (saved.Changed())
            return Load(path);
        if (!saved.Ok()) {
            loadError_ += CopyStillThere(copy.path)
                              ? "; what it held before a save that did not finish is kept in " +
                                    copy.path.string() +
                                    ", and could not be put back: " + saved.reason
                              : "; what it held before a save that did not finish could not be "
                                "put back: " +
                                    saved.reason + "; " + gone("its copy");
            return false;
        }
        for (const LeftCopy& each : left)
            RemoveUsedCopy(each.path);
        putBack_ = copy.path;
        text = copy.old;
        loadError_.clear();
    }
    TakeText(std::move(text));
    return true;
}

void ProfileFile::Parse(std::string_view text) {
    TakeText(std::string(text));
}

void ProfileFile::TakeText(std::string text) {
    lines_.clear();
    Invalidate();
    source_ = std::move(text);
    const std::string_view view = source_;
    lines_.reserve(static_cast<size_t>(std::count(view.begin(), view.end(), '\n')) + 1);
    size_t start = 0;
    while (start < view.size()) {
        size_t lf = view.find('\n', start);
        if (lf == std::string_view::npos) {
            lines_.push_back({start, view.size() - start, std::nullopt, ""});
            break;
        }
        const bool crlf = lf > start && view[lf - 1] == '\r';
        const size_t end = crlf ? lf - 1 : lf;
        lines_.push_back({start, end - start, std::nullopt, crlf ? "\r\n" : "\n"});
        start = lf + 1;
    }
}

namespace {

std::string FoldCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A name folded as FoldCase folds it, one character.
char FoldChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The value of a line the index holds as a key line (no header, no comment), as KeyValue
// answers it.
std::string_view ValueOfKeyLine(std::string_view line) {
    return Trim(line.substr(line.find('=') + 1));
}

} // namespace

size_t ProfileFile::FoldedHash::operator()(std::string_view name) const {
    // FNV-1a over the folded characters.
    size_t hash = 14695981039346656037ull;
    for (char c : name)
        hash = (hash ^ static_cast<unsigned char>(FoldChar(c))) * 1099511628211ull;
    return hash;
}

bool ProfileFile::FoldedEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldChar(a[i]) != FoldChar(b[i]))
            return false;
    return true;
}

void ProfileFile::BuildIndex() const {
    index_.clear();
    lastSection_.index = nullptr;
    SectionIndex* current = nullptr;
    SectionIndex* open = nullptr; // the indexed section whose end is not yet known
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (auto name = HeaderName(TextOf(lines_[i]))) {
            if (open)
                open->end = i;
            auto [it, added] = index_.try_emplace(FoldCase(Trim(*name)));
            open = added ? &it->second : nullptr;
            if (added)
                it->second.header = i;
            // Keys of a repeated section are looked up only under its first header.
            current = added ? &it->second : nullptr;
            continue;
        }
        if (!current)
            continue;
        // As KeyValue reads the line, which is known to be no header.
        const std::string_view line = TextOf(lines_[i]);
        const size_t eq = line.find('=');
        if (eq != std::string_view::npos && !IsComment(line))
            current->keys.push_back({FoldedHash{}(Trim(line.substr(0, eq))), i});
    }
    if (open)
        open->end = lines_.size();
    for (auto& indexed : index_)
        std::sort(indexed.second.keys.begin(), indexed.second.keys.end());
    indexed_ = true;
}

std::optional<size_t> ProfileFile::FindKeyLine(const SectionIndex& section,
                                               std::string_view key) const {
    const size_t hash = FoldedHash{}(key);
    // Equal names sit together in line order, so the first match is the file's first key.
    for (auto it = std::lower_bound(section.keys.begin(), section.keys.end(), KeyLine{hash, 0});
         it != section.keys.end() && it->hash == hash; ++it) {
        const std::string_view line = TextOf(lines_[it->line]);
        if (FoldedEqual{}(Trim(line.substr(0, line.find('='))), key))
            return it->line;
    }
    return std::nullopt;
}

std::optional<size_t> ProfileFile::FindSectionLine(std::string_view section) const {
    if (!indexed_)
        BuildIndex();
    auto it = index_.find(Trim(section));
    if (it == index_.end())
        return std::nullopt;
    return it->second.header;
}

std::optional<std::string> ProfileFile::Find(std::string_view section, std::string_view key) const {
    // The section's own keys straight from its index entry: a product file is read key by
    // key, hundreds of them, at every start.
    if (!indexed_)
        BuildIndex();
    section = Trim(section);
    if (!lastSection_.index || !FoldedEqual{}(lastSection_.name, section)) {
        auto it = index_.find(section);
        if (it == index_.end())
            return std::nullopt;
        lastSection_.index = &it->second;
        lastSection_.name = it->first;
    }
    const auto line = FindKeyLine(*lastSection_.index, Trim(key));
    if (!line)
        return std::nullopt;
    return std::string(ValueOfKeyLine(TextOf(lines_[*line])));
}

std::vector<ProfileFile::KeyValueView>
ProfileFile::SectionKeyValues(std::string_view section) const {
    if (!indexed_)
        BuildIndex();
    std::vector<KeyValueView> keys;
    auto it = index_.find(Trim(section));
    if (it == index_.end())
        return keys;
    const SectionIndex& indexed = it->second;
    keys.reserve(indexed.keys.size());
    // The lines the index took as the section's keys: no header lies between its two ends.
    for (size_t i = indexed.header + 1; i < indexed.end; ++i) {
        const std::string_view line = TextOf(lines_[i]);
        const size_t eq = line.find('=');
        if (eq != std::string_view::npos && !IsComment(line))
            keys.push_back({Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))});
    }
    return keys;
}

std::string ProfileFile::GetString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) const {
    auto value = Find(section, key);
    return value ? std::move(*value) : std::string(defaultValue);
}

int ProfileFile::GetInt(std::string_view section, std::string_view key, int defaultValue) const {
    auto value = Find(section, key);
    if (!value)
        return defaultValue;
    auto number = ParseProfileInt(*value);
    return number ? *number : defaultValue;
}

bool ProfileFile::GetBool(std::string_view section, std::string_view key, bool defaultValue) const {
    auto value = Find(section, key);
    if (!value)
        return defaultValue;
    return EqualsNoCase(*value, "TRUE");
}

bool ProfileFile::HasSection(std::string_view section) const {
    return FindSectionLine(section).has_value();
}

std::string ProfileFile::NewLineEnding() const {
    // New lines follow the file's own convention, taken from its first ended line.
    for (const auto& line : lines_)
        if (!line.ending.empty())
            return line.ending;
    return "\n";
}

bool ProfileFile::SetString(std::string_view section, std::string_view key,
                            std::string_view value) {
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
        return false;
    section = Trim(section);
    key = Trim(key);
    if (section.empty() || key.empty())
        return false;
    if (section.find(']') != std::string_view::npos)
        return false;
    if (key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';')
        return false;

    const std::string eol = NewLineEnding();
    if (!indexed_)
        BuildIndex();
    if (auto found = index_.find(section); found != index_.end()) {
        SectionIndex& target = found->second;
        if (const auto at = FindKeyLine(target, key)) {
            // Keep the key as the file spells it; only the value changes.
            Line& line = lines_[*at];
            std::string fileKey(KeyValue(TextOf(line))->first);
            line.own = fileKey + "=" + std::string(value);
            return true; // same line, same key: the index still holds
        }
        // After the section's last line that is not blank, so the blank lines that part it from
        // the next section stay where they are.
        size_t insertAt = target.end;
        while (insertAt > target.header + 1 && Trim(TextOf(lines_[insertAt - 1])).empty())
            --insertAt;
        if (insertAt == lines_.size() && !lines_.empty() && lines_.back().ending.empty())
            lines_.back().ending = eol;
        lines_.insert(lines_.begin() + static_cast<long>(insertAt),
                      OwnLine(Concat(key, "=", value), eol));
        // Shift the index past the new line instead of rebuilding it. Only the sections after
        // this one move; this one only grows, as its keys all lie before the new line.
        for (auto& indexed : index_) {
            SectionIndex& entry = indexed.second;
            if (entry.header < insertAt) {
                if (entry.end >= insertAt)
                    ++entry.end;
                continue;
            }
            ++entry.header;
            ++entry.end;
            for (auto& keyLine : entry.keys)
                ++keyLine.line;
        }
        const KeyLine added{FoldedHash{}(key), insertAt};
        target.keys.insert(std::upper_bound(target.keys.begin(), target.keys.end(), added), added);
        return true;
    }
    if (!lines_.empty()) {
        if (lines_.back().ending.empty())
            lines_.back().ending = eol;
        if (!Trim(TextOf(lines_.back())).empty())
            lines_.push_back(OwnLine("", eol));
    }
    lines_.push_back(OwnLine(Concat("[", section, "]"), eol));
    lines_.push_back(OwnLine(Concat(key, "=", value), eol));
    Invalidate();
    return true;
}

std::string ProfileFile::Text() const {
    std::string text;
    for (const auto& line : lines_) {
        text += TextOf(line);
        text += line.ending;
    }
    return text;
}

bool ProfileFile::Save(const std::filesystem::path& path) const {
    saveError_.clear();
    auto fail = [this](int error) {
        saveError_ = std::strerror(error);
        return false;
    };
    // Writing through a symbolic link replaces the file it points to, not the link, also
    // when that file is not there yet; a loop of links is not written through.
    const std::filesystem::path target = FileBehindLinks(path);
    if (target.empty())
        return fail(ELOOP);
    std::error_code ec;
    std::filesystem::path dir = target.parent_path();
    if (dir.empty())
        dir = ".";
    if (!std::filesystem::exists(dir, ec)) {
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            saveError_ = ec.message();
            return false;
        }
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
    }

    // Private however it was found, and still the same file to its owner and its other names.
    const SaveOutcome saved = ReplaceFile(path.string(), Text(), S_IRUSR | S_IWUSR);
    if (!saved.Ok()) {
        saveError_ = saved.reason;
        return false;
    }
    return true;
}

std::string GetProfileString(const std::filesystem::path& path, std::string_view section,
                             std::string_view key, std::string_view defaultValue) {
    ProfileFile profile;
    profile.Load(path);
    return profile.GetString(section, key, defaultValue);
}

int GetProfileInt(const std::filesystem::path& path, std::string_view section, std::string_view key,
                  int defaultValue) {
    ProfileFile profile;
    profile.Load(path);
    return profile.GetInt(section, key, defaultValue);
}

bool GetProfileBool(const std::filesystem::path& path, std::string_view section,
                    std::string_view key, bool defaultValue) {
    ProfileFile profile;
    profile.Load(path);
    return profile.GetBool(section, key, defaultValue);
}

bool WriteProfileString(const std::filesystem::path& path, std::string_view section,
                        std::string_view key, std::string_view value) {
    std::lock_guard<std::mutex> lock(g_writeMutex);
    ProfileFile profile;
    // A profile that exists but cannot be read is not replaced by one holding a single key.
    if (!profile.Load(path))
        return false;
    if (!profile.SetString(section, key, value))
        return false;
    return profile.Save(path);
}

bool WriteProfileInt(const std::filesystem::path& path, std::string_view section,
                     std::string_view key, int value) {
    return WriteProfileString(path, section, key, std::to_string(value));
}

bool WriteProfileBool(const std::filesystem::path& path, std::string_view section,
                      std::string_view key, bool value) {
    return WriteProfileString(path, section, key, value ? "TRUE" : "FALSE");
}

std::string GetProfileString(std::string_view section, std::string_view key,
                             std::string_view defaultValue) {
    return GetProfileString(DefaultProfilePath(), section, key, defaultValue);
}

int GetProfileInt(std::string_view section, std::string_view key, int defaultValue) {
    return GetProfileInt(DefaultProfilePath(), section, key, defaultValue);
}

bool GetProfileBool(std::string_view section, std::string_view key, bool defaultValue) {
    return GetProfileBool(DefaultProfilePath(), section, key, defaultValue);
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value) {
    return WriteProfileString(DefaultProfilePath(), section, key, value);
}

bool WriteProfileInt(std::string_view section, std::string_view key, int value) {
    return WriteProfileInt(DefaultProfilePath(), section, key, value);
}

bool WriteProfileBool(std::string_view section, std::string_view key, bool value) {
    return WriteProfileBool(DefaultProfilePath(), section, key, value);
}

} // namespace platform
