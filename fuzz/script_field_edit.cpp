// Fuzzes the script writer's value rules and the edit model of events: one text field of a
// shipped script or of a seed script of this target (fuzz/scripts: jumps to labels) (a setting
// of the script, a resource, a port, a string, a sequence's name, description or trigger, an
// event's field) is given arbitrary bytes, as a paste or an import may bring them. An event's
// field goes through the edit model as the event grids send it: a typed text (the Delete key
// when empty, the skip mark), Replace All over every cell that holds a text of the sequence
// (a label and the jumps to it among them, some replacements refused), or a dialog's result
// (the Event list, the data-field wizard, the Resource List). Any other text is made writable as
// its editor makes it. A refused dialog result changes nothing, a Replace whose label is
// refused leaves every jump to that label as it was, and a label that jumps name never takes
// another label's name. The script is compiled, saved and read again: the reopened script must
// hold every field of every row, resource, port, string and sequence as the model held it
// before the save, compile to the same image with the same number of errors, and save to the
// same text.
// Only what the file's layout cannot hold outside the events is let through: an input without
// name or comment (an empty value keeps the product's name), a string without data (no line)
// or without a name (the save gives it its default name), a trigger's value without its
// variable (the trigger dialog refuses it).
#include "app/vl_app.h"
#include "compiler/compile_main.h"
#include "compiler/compiler_state.h"
#include "platform/ui_services.h"
#include "script/app_services.h"
#include "script/label_references.h"
#include "script/text_utils.h"
#include "script/vl_doc.h"
#include "script/writable_text.h"
#include "views/sequences/core/event_edits.h"

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* rule) {
    std::fprintf(stderr, "script_field_edit: %s\n", rule);
    std::abort();
}

CVLApp& FuzzApp() {
    static CVLApp app;
    static const bool loaded = [] {
        app.m_strAppDir = std::filesystem::path(VELMORA_DATA_DIR).string();
        app.LoadDeviceDefinitions();
        app.entries.countComPorts = [] { return 0; }; // the compile ends offline
        return true;
    }();
    (void)loaded;
    return app;
}

// Every script the installation ships, then the seed scripts of this target, in name order.
const std::vector<std::string>& ShippedScripts() {
    static const std::vector<std::string> texts = [] {
        namespace fs = std::filesystem;
        std::vector<fs::path> paths;
        for (const fs::path& folder :
             {fs::path(VELMORA_DATA_DIR) / "SCRIPTS", fs::path(VELMORA_FUZZ_SCRIPTS)}) {
            std::vector<fs::path> found;
            for (const auto& entry : fs::directory_iterator(folder)) {
                std::string extension = entry.path().extension().string();
                std::transform(extension.begin(), extension.end(), extension.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                if (entry.is_regular_file() && extension == ".ksf")
                    found.push_back(entry.path());
            }
            std::sort(found.begin(), found.end());
            paths.insert(paths.end(), found.begin(), found.end());
        }
        std::vector<std::string> read;
        for (const auto& path : paths) {
            std::ifstream in(path, std::ios::binary);
            read.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        if (read.empty())
            Fail("no shipped script");
        return read;
    }();
    return texts;
}

std::unique_ptr<CVLDoc> Read(std::string_view text) {
    auto doc = std::make_unique<CVLDoc>(FuzzApp());
    doc->LoadFileBuffer(text);
    const bool read = doc->ReadScript("fuzz.ksf");
    doc->FreeFileBuffer();
    if (!read || !doc->m_pProduct)
        Fail("a script the program wrote did not read back");
    return doc;
}

std::string Saved(CVLDoc& doc) {
    if (!doc.WriteScriptToBuffer(CVLDoc::kWriteAll, 1, static_cast<int>(doc.m_poSeqList.size())))
        Fail("the save failed");
    if (doc.WrittenText().size() != doc.WriteTotal())
        Fail("the save wrote other than it counted");
    std::string text(doc.WrittenText());
    doc.FreeFileBuffer();
    return text;
}

// The text field outside the events that `kind` and `index` pick (kinds 0 to 5), with the
// form its editor takes it in; null when the script has none.
std::string* Field(CVLDoc& doc, unsigned kind, unsigned index, FileText& form) {
    CProduct& product = *doc.m_pProduct;
    switch (kind % 8) {
    case 0: {
        form = FileText::KeyValue;
        std::string* const texts[] = {&doc.m_strDescription, &doc.m_strVersion, &doc.m_strAuthor1};
        return texts[index % std::size(texts)];
    }
    case 1:
        if (product.m_wInputs == 0)
            return nullptr;
        form = index & 1 ? FileText::Comment : FileText::ResourceName;
        return index & 1 ? &product.m_Inputs[index % product.m_wInputs].m_strComment
                         : &product.m_Inputs[index % product.m_wInputs].m_strName;
    case 2: {
        if (product.m_wPorts == 0)
            return nullptr;
        CProductPort& port = product.m_Ports[index % product.m_wPorts];
        std::string* const texts[] = {&port.m_strComment,  &port.m_strBaudRate,
                                      &port.m_strName,     &port.m_strParity,
                                      &port.m_strDataBits, &port.m_strErrorSequence};
        const std::size_t pick = (index >> 2) % std::size(texts);
        form = pick == 0 ? FileText::Comment : FileText::PortField;
        return texts[pick];
    }
    case 3: {
        if (doc.m_poDataStrList.empty())
            return nullptr;
        CDataStr& string = *doc.m_poDataStrList[index % doc.m_poDataStrList.size()];
        std::string* const texts[] = {&string.m_strComment, &string.m_strName, &string.m_strData};
        const FileText forms[] = {FileText::StringComment, FileText::StringName,
                                  FileText::StringData};
        form = forms[(index >> 2) % std::size(texts)];
        return texts[(index >> 2) % std::size(texts)];
    }
    default:
        break;
    }
    if (doc.m_poSeqList.empty())
        return nullptr;
    CSeq& seq = *doc.m_poSeqList[index % doc.m_poSeqList.size()];
    if (kind % 8 == 4) {
        form = FileText::KeyValue; // the sequence's own rule follows (MakeSequenceKeysWritable)
        return &seq.m_strName;
    }
    if (index & 1) {
        form = FileText::KeyValue;
        return &seq.m_strDescription;
    }
    CTrigger& trigger = seq.m_aTriggers[(index >> 1) % 4];
    std::string* const texts[] = {&trigger.m_strValue, &trigger.m_strIoName,
                                  &trigger.m_strVariable};
    form = FileText::TriggerWord;
    return texts[(index >> 3) % std::size(texts)];
}

// The first match of `find` in `text` replaced by `with` (every one with `matchCase`), as the
// grid's Replace does it; false when there is none.
bool ReplaceInText(std::string& text, const std::string& find, const std::string& with,
                   bool matchCase) {
    if (find.empty())
        return false;
    if (matchCase) {
        bool any = false;
        for (std::size_t at = text.find(find); at != std::string::npos;
             at = text.find(find, at + with.size())) {
            text.replace(at, find.size(), with);
            any = true;
        }
        return any;
    }
    const auto upper = [](std::string t) {
        for (char& c : t)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return t;
    };
    const std::size_t at = upper(text).find(upper(find));
    if (at == std::string::npos)
        return false;
    text.replace(at, find.size(), with);
    return true;
}

// Replace All in a sequence's events, as the event grids run it: from event `first` on, every
// cell (Label to Comment) that holds `find` (the whole cell with `wholeCell`) takes its
// replacement through one ReplaceRun. Every label the run refused must leave the jumps to it
// as they were.
void ReplaceAll(CVLDoc& doc, CSeq& seq, int first, const std::string& find, const std::string& with,
                bool wholeCell, bool matchCase) {
    auto& events = seq.m_poEventList;
    const int count = static_cast<int>(events.size());
    const LabelProtocols where{doc.Services().EventProtocol(), &doc.Services().Protocols(),
                               doc.m_pProduct.get()};
    // What names each label before the run: event, column, text.
    struct Named {
        std::string label;
        int event;
        int column;
        std::string text;
    };
    std::vector<Named> named;
    for (const auto& labelled : events)
        if (!labelled->m_strLabel.empty())
            for (int e = 0; e < count; ++e) {
                const unsigned fields = FieldsNamingLabel(*events[static_cast<std::size_t>(e)],
                                                          labelled->m_strLabel, where);
                for (int f = 0; f < 4; ++f)
                    if (fields & (1u << f))
                        named.push_back(
                            {labelled->m_strLabel, e, eventedits::kData1Column + f,
                             *eventedits::FieldText(*events[static_cast<std::size_t>(e)],
                                                    eventedits::kData1Column + f)});
            }
    std::vector<std::string> refused;
    eventedits::ReplaceRun run;
    const eventedits::TimeEntry time{doc.GetFrameRate()};
    for (int k = 0; k < count; ++k) {
        const int e = (first + k) % count;
        for (int column = eventedits::kLabelColumn; column < eventedits::kColumns; ++column) {
            const std::string cell =
                *eventedits::FieldText(*events[static_cast<std::size_t>(e)], column);
            std::string text = cell;
            if (wholeCell) {
                if (cell.size() != find.size() ||
                    !(matchCase ? cell == find : SameLabel(cell, find)))
                    continue;
                text = with;
            } else if (!ReplaceInText(text, find, with, matchCase)) {
                continue;
            }
            // A label that jumps name may not take another label's name: its jumps would join
            // that label's.
            const bool jumpedTo = column == eventedits::kLabelColumn && !cell.empty() &&
                                  std::any_of(events.begin(), events.end(), [&](const auto& event) {
                                      return FieldsNamingLabel(*event, cell, where) != 0;
                                  });
            bool stored = false;
            if (run.Replace(doc, seq, e, column, text, time, stored) &&
                column == eventedits::kLabelColumn)
                refused.push_back(cell);
            if (stored && jumpedTo)
                for (int o = 0; o < count; ++o) {
                    const std::string& other = events[static_cast<std::size_t>(o)]->m_strLabel;
                    if (o != e && SameLabel(other, text) && !SameLabel(other, cell))
                        Fail("a label took its jumps to another label's name");
                }
        }
    }
    run.Finish(doc, seq, time);
    for (const Named& n : named)
        if (std::find(refused.begin(), refused.end(), n.label) != refused.end() &&
            *eventedits::FieldText(*events[static_cast<std::size_t>(n.event)], n.column) != n.text)
            Fail("a Replace whose label was refused renamed a jump to it");
}

// An event field edited through the edit model (kinds 6 and 7), by what bits 5 and 6 of
// `kind` pick: the text typed into the column `kind` and `index` pick, the Delete key when it
// is empty (with the high bit of `kind` the skip mark is clicked too); Replace All of that
// column's text, or of a label of the sequence, by the text; or a dialog that leaves the text
// in that column. For Replace, the high bit of `kind` is Match entire cell and its low bit
// Match case.
void EditEvent(CVLDoc& doc, unsigned kind, unsigned index, std::string text) {
    if (doc.m_poSeqList.empty())
        return;
    CSeq& seq = *doc.m_poSeqList[index % doc.m_poSeqList.size()];
    if (seq.m_poEventList.empty())
        return;
    const int event = static_cast<int>((index >> 2) % seq.m_poEventList.size());
    const int column = 1 + static_cast<int>((index + kind / 8) % 8); // Label to Comment
    const unsigned mode = (kind >> 5) & 3;
    CEvnt& target = *seq.m_poEventList[static_cast<std::size_t>(event)];
    if (mode == 1 || mode == 3) {
        std::string find = *eventedits::FieldText(target, column);
        if (mode == 3) {
            // A label of the sequence: it and the jumps to it are among the cells replaced.
            std::vector<std::string> labels;
            for (const auto& e : seq.m_poEventList)
                if (!e->m_strLabel.empty())
                    labels.push_back(e->m_strLabel);
            if (!labels.empty())
                find = labels[(index >> 2) % labels.size()];
        }
        if (!find.empty())
            ReplaceAll(doc, seq, event, find, text, (kind & 0x80) != 0, (kind & 1) != 0);
        return;
    }
    if (mode == 2) {
        CEvnt edited = target;
        *eventedits::FieldText(edited, column) = text;
        const CEvnt before = target;
        if (eventedits::SetEvent(doc, seq, event, edited)) {
            for (int c = 0; c < eventedits::kColumns; ++c)
                if (*eventedits::FieldText(target, c) != *eventedits::FieldText(before, c))
                    Fail("a refused dialog result changed the event");
        }
        return;
    }
    if (kind & 0x80)
        eventedits::ToggleSkip(doc, seq, event);
    if (text.empty())
        eventedits::ClearText(doc, seq, event, column);
    else
        eventedits::SetText(doc, seq, event, column, text, {doc.GetFrameRate()});
}

std::string WithoutTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Every text the file holds of a script, named: what a reopen must give back.
using Texts = std::vector<std::pair<std::string, std::string>>;

void AddTrigger(Texts& texts, const CTrigger& t) {
    texts.emplace_back("trigger io name", t.m_strIoName);
    texts.emplace_back("trigger variable", t.m_strVariable);
    if (!t.m_strIoName.empty())
        texts.emplace_back("trigger ON/OFF", std::to_string(t.m_nGoesOn));
    if (!t.m_strVariable.empty()) {
        texts.emplace_back("trigger value", t.m_strValue);
        texts.emplace_back("trigger comparison", std::to_string(t.m_wComparison));
        if (!t.m_strIoName.empty())
            texts.emplace_back("trigger AND/OR", std::to_string(t.m_wCombine));
    }
}

void AddEvent(Texts& texts, const CEvnt& e) {
    texts.emplace_back("skip mark", e.m_strSkip.empty() ? "" : "*");
    texts.emplace_back("label", e.m_strLabel);
    texts.emplace_back("time", e.m_strTime);
    texts.emplace_back("event", e.m_strEvent);
    texts.emplace_back("Data1", e.m_strData1);
    texts.emplace_back("Data2", e.m_strData2);
    texts.emplace_back("Data3", e.m_strData3);
    // The file fills Data4's column with blanks, which the reader keeps.
    texts.emplace_back("Data4", WithoutTrailingBlanks(e.m_strData4));
    texts.emplace_back("comment", e.m_strComment);
}

template <typename List> void AddStrings(Texts& texts, const List& list) {
    texts.emplace_back("strings", std::to_string(list.size()));
    for (const auto& string : list) {
        texts.emplace_back("string name", string->m_strName);
        texts.emplace_back("string data", string->m_strData);
        texts.emplace_back("string comment", string->m_strComment);
    }
}

void AddResources(Texts& texts, const CProductResource* list, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        texts.emplace_back("resource name", list[i].m_strName);
        texts.emplace_back("resource comment", list[i].m_strComment);
    }
}

Texts TextsOf(const CVLDoc& doc) {
    Texts texts;
    texts.emplace_back("script description", doc.m_strDescription);
    texts.emplace_back("version", doc.m_strVersion);
    texts.emplace_back("author", doc.m_strAuthor1);
    const CProduct& p = *doc.m_pProduct;
    AddResources(texts, p.m_Inputs.data(), p.m_wInputs);
    AddResources(texts, p.m_Outputs.data(), p.m_wOutputs);
    AddResources(texts, p.m_Flags.data(), p.m_wFlags);
    AddResources(texts, p.m_Vars.data(), p.m_wVars);
    for (std::size_t i = 0; i < p.m_wPorts; ++i) {
        const CProductPort& a = p.m_Ports[i];
        texts.emplace_back("port name", a.m_strName);
        texts.emplace_back("baud rate", a.m_strBaudRate);
        texts.emplace_back("parity", a.m_strParity);
        texts.emplace_back("data bits", a.m_strDataBits);
        texts.emplace_back("stop bits", a.m_strStopBits);
        texts.emplace_back("SCSI address", a.m_strScsiAddress);
        texts.emplace_back("protocol", a.m_strProtocol);
        texts.emplace_back("error sequence", a.m_strErrorSequence);
        texts.emplace_back("port comment", a.m_strComment);
    }
    AddStrings(texts, doc.m_poDataStrList);
    AddStrings(texts, doc.m_poLcdStrList);
    texts.emplace_back("sequences", std::to_string(doc.m_poSeqList.size()));
    for (const auto& seq : doc.m_poSeqList) {
        texts.emplace_back("sequence name", seq->m_strName);
        texts.emplace_back("sequence description", seq->m_strDescription);
        for (const CTrigger& trigger : seq->m_aTriggers)
            AddTrigger(texts, trigger);
        texts.emplace_back("events", std::to_string(seq->m_poEventList.size()));
        for (const auto& event : seq->m_poEventList)
            AddEvent(texts, *event);
    }
    return texts;
}

void Same(const Texts& before, const Texts& after) {
    if (before.size() != after.size())
        Fail("the script read back with another number of texts");
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) {
            std::fprintf(stderr, "script_field_edit: %s: held \"%s\", read \"%s\" (%s)\n",
                         before[i].first.c_str(), before[i].second.c_str(), after[i].second.c_str(),
                         after[i].first.c_str());
            Fail("a text read back as another");
        }
}

// The compile's outcome: the image and the number of errors.
struct Compiled {
    std::vector<std::uint8_t> image;
    int errors = 0;
    bool operator==(const Compiled&) const = default;
};

Compiled Compile(CVLDoc& doc) {
    // A folder that does not exist: the image file is refused without touching disk.
    doc.SetPathName("/nonexistent-velmora-fuzz-folder/fuzz.ksf");
    doc.m_nErrorDetection = 1;
    doc.m_nMessages = 1;
    compiler::CompileMain(doc);
    const CompilerState& state = GetCompilerState();
    Compiled compiled;
    compiled.errors = state.errorCount;
    compiled.image.assign(doc.m_hpbShow.begin(), doc.m_hpbShow.begin() + doc.m_wImageLength);
    return compiled;
}

// Whether the file's layout can hold the edited text outside the events at all (see the top
// of the file).
bool Holdable(const CVLDoc& doc) {
    const CProduct& p = *doc.m_pProduct;
    for (std::size_t i = 0; i < p.m_wInputs; ++i)
        if (p.m_Inputs[i].m_strName.empty() && p.m_Inputs[i].m_strComment.empty())
            return false; // an empty value: the product's own name stays
    for (const auto& string : doc.m_poDataStrList)
        if (string->m_strData.empty() || string->m_strName.empty())
            return false; // a string line without data is no string; one without a name
                          // takes its default name when saved
    for (const auto& seq : doc.m_poSeqList)
        for (const CTrigger& trigger : seq->m_aTriggers)
            if (trigger.m_strVariable.empty() && !NormalizeName(trigger.m_strValue, true).empty())
                return false; // a value with no variable to compare to: the dialog refuses it
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 4096)
        return 0;
    static platform::SilentUi ui;
    platform::SetUi(&ui);
    {
        const std::vector<std::string>& scripts = ShippedScripts();
        auto doc = Read(scripts[(data[0] / 8u + data[1]) % scripts.size()]);
        const unsigned kind = data[0], index = data[1];
        std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
        if (kind % 8 >= 6) {
            EditEvent(*doc, kind, index, std::move(text));
        } else {
            FileText form = FileText::KeyValue;
            if (std::string* field = Field(*doc, kind, index, form)) {
                *field = std::move(text);
                MakeTextWritable(form, *field);
                for (auto& seq : doc->m_poSeqList)
                    MakeSequenceKeysWritable(*seq);
            }
        }
        if (Holdable(*doc)) {
            const Texts held = TextsOf(*doc);
            const Compiled compiled = Compile(*doc);
            const std::string first = Saved(*doc);
            auto again = Read(first);
            Same(held, TextsOf(*again));
            if (const Compiled reopened = Compile(*again); !(reopened == compiled)) {
                std::fprintf(stderr,
                             "script_field_edit: %d errors and %zu bytes before, %d and %zu "
                             "after\n",
                             compiled.errors, compiled.image.size(), reopened.errors,
                             reopened.image.size());
                Fail("the reopened script compiled to another image or error count");
            }
            if (Saved(*again) != first)
                Fail("the reopened script saved to another text");
        }
    }
    platform::SetUi(nullptr);
    return 0;
}
