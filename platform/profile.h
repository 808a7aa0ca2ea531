// Settings and data files in the INI form of the Windows private-profile functions: sections and
// keys matched without regard to case, the value being the text after '=' with the white space
// around it dropped, no quoting or escaping. A write changes only the line of its key (a new key
// goes to the end of its section, a new section to the end of the file); every other line keeps
// its text, its place and its own line ending. Files are replaced as ReplaceFile replaces them, so
// a crash leaves the old profile, the new one, or (one written in place) one that Load refuses;
// they are private to the user (mode 0600): the settings may hold passwords.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// The folder of the program's profiles: $XDG_CONFIG_HOME/velmora, or ~/.config/velmora.
std::filesystem::path ProfileDirectory();
// The path of one of the program's profiles in that folder ("velmora.ini" by default).
std::filesystem::path DefaultProfilePath(std::string_view fileName = "velmora.ini");

// One profile held in memory, line by line as the file has it.
class ProfileFile {
public:
    // Reads a file. A file that does not exist reads as an empty profile (the profile functions
    // answer defaults for it); answers false only when the file exists but cannot be read, when
    // it holds binary data rather than text, when a file stands where a folder of its path
    // should be, or when another program held it longer than a read waits for a save of it
    // (LoadError names it). What saves of the file left beside it is tidied first
    // (TidyLeftSaves); a file left unreadable by a save that did not finish gets back what it
    // held before that save, with the mode the file has, and Load reads that (PutBack names the
    // copy it came from; the program says so).
    bool Load(const std::filesystem::path& path);
    // Why the last Load answered false (the system's reason), else empty.
    const std::string& LoadError() const { return loadError_; }
    // The copy whose contents the last Load put back, else empty.
    const std::filesystem::path& PutBack() const { return putBack_; }
    // Takes the profile from a text (lines end in LF or CR LF); the second keeps `text` itself.
    void Parse(std::string_view text);
    void Parse(std::string&& text) { TakeText(std::move(text)); }
    void Parse(const char* text) { Parse(std::string_view(text)); }

    // The value of a key, or nullopt when the section or the key is missing. The first of
    // several equal sections or keys counts.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultValue) const;
    // The leading decimal number of the value (blanks, an optional sign, digits). A missing
    // key, an empty value or one that does not begin with a number gives the default. Numbers
    // beyond the range of int saturate to its limits, so a range check still rejects them.
    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;
    // True when the value equals "TRUE" without regard to case; a missing key gives the default.
    bool GetBool(std::string_view section, std::string_view key, bool defaultValue) const;
    bool HasSection(std::string_view section) const;
    // The key lines of a section in file order, as Find reads them (the first of several equal
    // sections counts; the value has the white space around it dropped): a numbered list of
    // hundreds of keys is read in one pass rather than key by key. Valid while the profile is
    // not changed.
    struct KeyValueView {
        std::string_view key;
        std::string_view value;
    };
    std::vector<KeyValueView> SectionKeyValues(std::string_view section) const;

    // Sets a key's value. Refuses (false, nothing changed) what a line cannot hold: an empty
    // section or key, a line break anywhere, a ']' in the section, a '=' in the key or a key
    // that would read as a section or comment line.
    bool SetString(std::string_view section, std::string_view key, std::string_view value);

    // The profile as file text.
    std::string Text() const;
    // Writes the text to `path` as ReplaceFile does (a temporary file in the same folder renamed
    // over it; the owner, group and hard links kept); creates the folder when it is missing. The
    // file has mode 0600. On failure the file is as it was.
    bool Save(const std::filesystem::path& path) const;
    // Why the last Save answered false (the system's reason), else empty.
    const std::string& SaveError() const { return saveError_; }

private:
    // A line's text without its line ending is part of the text the profile was read from
    // until a write gives the line a text of its own: reading a product file makes no string
    // per line.
    struct Line {
        std::size_t offset = 0;
        std::size_t length = 0;
        std::optional<std::string> own;
        std::string ending; // "\r\n", "\n", or empty for a last line without one
    };
    static Line OwnLine(std::string text, std::string ending) {
        return Line{0, 0, std::move(text), std::move(ending)};
    }
    std::string_view TextOf(const Line& line) const {
        return line.own ? std::string_view(*line.own)
                        : std::string_view(source_).substr(line.offset, line.length);
    }
    void TakeText(std::string text);
    std::optional<size_t> FindSectionLine(std::string_view section) const;
    std::string NewLineEnding() const;
    // Lookups go through an index of the first header of each section, where it ends, and the
    // lines of the keys in it (by the hash of their folded names), built on first use after a
    // change: product files are read key by key, over a thousand lookups a file, and writing the
    // settings adds as many keys to a profile that has none of them yet.
    void BuildIndex() const;
    void Invalidate() { indexed_ = false; }

    // The index's names are folded to lower case; a lookup folds the name it is given as it
    // hashes and compares, so it copies nothing. The hash is not declared noexcept so that
    // the maps keep each name's hash with it rather than hashing names again as they search
    // a bucket or grow.
    struct FoldedHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const;
    };
    struct FoldedEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };
    template <typename T>
    using FoldedMap = std::unordered_map<std::string, T, FoldedHash, FoldedEqual>;

    // A key as the index holds it: the hash of its folded name and its line. The name itself
    // is read back from the line, so indexing a key allocates nothing.
    struct KeyLine {
        size_t hash;
        size_t line;
        bool operator<(const KeyLine& other) const {
            return hash != other.hash ? hash < other.hash : line < other.line;
        }
    };
    struct SectionIndex {
        size_t header = 0;
        size_t end = 0;            // the first line after the section: the next header, or the end
        std::vector<KeyLine> keys; // sorted by hash, then line
    };
    // The first line of `key` in a section, or nullopt.
    std::optional<size_t> FindKeyLine(const SectionIndex& section, std::string_view key) const;
    std::string source_; // the text the lines were read from
    std::vector<Line> lines_;
    mutable FoldedMap<SectionIndex> index_;
    // The section of the last lookup: a product file is read section by section. It points
    // into this profile's own index, so a copy of the profile starts without it.
    struct LastSection {
        const SectionIndex* index = nullptr;
        std::string_view name;
        LastSection() = default;
        LastSection(const LastSection&) {}
        LastSection& operator=(const LastSection&) {
            index = nullptr;
            return *this;
        }
    };
    mutable LastSection lastSection_;
    mutable bool indexed_ = false;
    std::string loadError_;
    std::filesystem::path putBack_;
    mutable std::string saveError_;
};

// The profile functions: each call reads the file at `path` afresh; a write reads, changes the
// one line and replaces the file. Calls without a path use DefaultProfilePath().
std::string GetProfileString(const std::filesystem::path& path, std::string_view section,
                             std::string_view key, std::string_view defaultValue);
int GetProfileInt(const std::filesystem::path& path, std::string_view section, std::string_view key,
                  int defaultValue);
bool GetProfileBool(const std::filesystem::path& path, std::string_view section,
                    std::string_view key, bool defaultValue);
bool WriteProfileString(const std::filesystem::path& path, std::string_view section,
                        std::string_view key, std::string_view value);
bool WriteProfileInt(const std::filesystem::path& path, std::string_view section,
                     std::string_view key, int value);
// Booleans are stored as "TRUE" and "FALSE".
bool WriteProfileBool(const std::filesystem::path& path, std::string_view section,
                      std::string_view key, bool value);

std::string GetProfileString(std::string_view section, std::string_view key,
                             std::string_view defaultValue);
int GetProfileInt(std::string_view section, std::string_view key, int defaultValue);
bool GetProfileBool(std::string_view section, std::string_view key, bool defaultValue);
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value);
bool WriteProfileInt(std::string_view section, std::string_view key, int value);
bool WriteProfileBool(std::string_view section, std::string_view key, bool value);

// The leading decimal number of a text as the profile reads it: nullopt when the text (after
// blanks) does not begin with an optional sign and a digit; saturates at the limits of int.
std::optional<int> ParseProfileInt(std::string_view text);

} // namespace platform
