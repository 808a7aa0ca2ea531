// Fuzzes the script writer's value rules: one text field of a read script (a setting of the
// script, a resource, a port, a string, a sequence's name, description or trigger, an event's
// field) is given arbitrary bytes, as a paste or an import may bring them; the script is saved
// and read again. What the save left in the program must be what the reopen reads: every
// field of every row, resource, port, string and sequence, and the reopened script saves to
// the same text. Only what the file's layout cannot hold at all is let through: an empty field
// followed by a filled one in a row (the fields after it move), an event without time or
// event name, a row without label whose time does not start with a digit, the blanks after
// Data4 (the file fills its column with them), an input without name or comment (an empty
// value keeps the product's name), a string without data (no line).
#include "app/vl_app.h"
#include "platform/ui_services.h"
#include "script/text_utils.h"
#include "script/vl_doc.h"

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
        return true;
    }();
    (void)loaded;
    return app;
}

const std::string& ShippedScript() {
    static const std::string text = [] {
        std::ifstream in(std::filesystem::path(VELMORA_DATA_DIR) / "SCRIPTS" / "Fountain.ksf",
                         std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    return text;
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

// The text field that `kind` and `index` pick, and the sequence it belongs to (or -1).
std::string* Field(CVLDoc& doc, unsigned kind, unsigned index, int& sequence) {
    sequence = -1;
    CProduct& product = *doc.m_pProduct;
    switch (kind % 8) {
    case 0: {
        std::string* const texts[] = {&doc.m_strDescription, &doc.m_strVersion, &doc.m_strAuthor1};
        return texts[index % std::size(texts)];
    }
    case 1:
        if (product.m_wInputs == 0)
            return nullptr;
        return index & 1 ? &product.m_Inputs[index % product.m_wInputs].m_strComment
                         : &product.m_Inputs[index % product.m_wInputs].m_strName;
    case 2: {
        if (product.m_wPorts == 0)
            return nullptr;
        CProductPort& port = product.m_Ports[index % product.m_wPorts];
        std::string* const texts[] = {&port.m_strComment,  &port.m_strBaudRate,
                                      &port.m_strName,     &port.m_strParity,
                                      &port.m_strDataBits, &port.m_strErrorSequence};
        return texts[(index >> 2) % std::size(texts)];
    }
    case 3: {
        if (doc.m_poDataStrList.empty())
            return nullptr;
        CDataStr& string = *doc.m_poDataStrList[index % doc.m_poDataStrList.size()];
        std::string* const texts[] = {&string.m_strComment, &string.m_strName, &string.m_strData};
        return texts[(index >> 2) % std::size(texts)];
    }
    default:
        break;
    }
    if (doc.m_poSeqList.empty())
        return nullptr;
    sequence = static_cast<int>(index % doc.m_poSeqList.size());
    CSeq& seq = *doc.m_poSeqList[static_cast<std::size_t>(sequence)];
    switch (kind % 8) {
    case 4:
        return &seq.m_strName;
    case 5: {
        if (index & 1)
            return &seq.m_strDescription;
        CTrigger& trigger = seq.m_aTriggers[(index >> 1) % 4];
        std::string* const texts[] = {&trigger.m_strValue, &trigger.m_strIoName,
                                      &trigger.m_strVariable};
        return texts[(index >> 3) % std::size(texts)];
    }
    default:
        break;
    }
    if (seq.m_poEventList.empty())
        return nullptr;
    CEvnt& e = *seq.m_poEventList[(index >> 2) % seq.m_poEventList.size()];
    // Only an event with a time and an event name: any one field then still leaves a row.
    if (e.m_strTime.empty() || e.m_strEvent.empty())
        return nullptr;
    std::string* const texts[] = {&e.m_strLabel, &e.m_strTime,  &e.m_strEvent, &e.m_strData1,
                                  &e.m_strData2, &e.m_strData3, &e.m_strData4, &e.m_strComment};
    return texts[(index + kind / 8) % std::size(texts)];
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether the file can hold the row at all: each field up to the last one that is not empty
// must be there (the reader takes the fields in order), and a row without a label starts with
// its time, which starts with a digit.
bool RowHoldable(const CEvnt& e) {
    const std::string* const fields[] = {&e.m_strTime,  &e.m_strEvent, &e.m_strData1,
                                         &e.m_strData2, &e.m_strData3, &e.m_strData4};
    bool later = false;
    for (std::size_t i = std::size(fields); i-- > 0;) {
        if (fields[i]->empty() && later)
            return false;
        later = later || !fields[i]->empty();
    }
    if (e.m_strTime.empty() || e.m_strEvent.empty())
        return false;
    return !e.m_strLabel.empty() || IsDigit(e.m_strTime[0]);
}

std::string WithoutTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

void Same(const std::string& before, const std::string& after, const char* what) {
    if (before != after) {
        std::fprintf(stderr, "script_field_edit: %s: saved \"%s\", read \"%s\"\n", what,
                     before.c_str(), after.c_str());
        Fail("a text read back as another");
    }
}

void SameTrigger(const CTrigger& before, const CTrigger& after) {
    Same(before.m_strIoName, after.m_strIoName, "trigger io name");
    Same(before.m_strVariable, after.m_strVariable, "trigger variable");
    if (!before.m_strIoName.empty() && before.m_nGoesOn != after.m_nGoesOn)
        Fail("a trigger's ON/OFF changed");
    if (!before.m_strVariable.empty()) {
        Same(before.m_strValue, after.m_strValue, "trigger value");
        if (before.m_wComparison != after.m_wComparison)
            Fail("a trigger's comparison changed");
        if (!before.m_strIoName.empty() && before.m_wCombine != after.m_wCombine)
            Fail("a trigger's AND/OR changed");
    }
}

void SameEvent(const CEvnt& before, const CEvnt& after) {
    if (before.m_strSkip.empty() != after.m_strSkip.empty())
        Fail("an event's skip mark changed");
    Same(before.m_strLabel, after.m_strLabel, "label");
    Same(before.m_strTime, after.m_strTime, "time");
    Same(before.m_strEvent, after.m_strEvent, "event");
    Same(before.m_strData1, after.m_strData1, "Data1");
    Same(before.m_strData2, after.m_strData2, "Data2");
    Same(before.m_strData3, after.m_strData3, "Data3");
    // The file fills Data4's column with blanks, which the reader keeps.
    Same(WithoutTrailingBlanks(before.m_strData4), WithoutTrailingBlanks(after.m_strData4),
         "Data4");
    Same(before.m_strComment, after.m_strComment, "comment");
}

template <typename List> void SameStrings(const List& before, const List& after) {
    if (before.size() != after.size())
        Fail("the number of strings changed");
    for (std::size_t i = 0; i < before.size(); ++i) {
        Same(before[i]->m_strName, after[i]->m_strName, "string name");
        Same(before[i]->m_strData, after[i]->m_strData, "string data");
        Same(before[i]->m_strComment, after[i]->m_strComment, "string comment");
    }
}

void SameResources(const CProductResource* before, const CProductResource* after,
                   std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        Same(before[i].m_strName, after[i].m_strName, "resource name");
        Same(before[i].m_strComment, after[i].m_strComment, "resource comment");
    }
}

void SameScript(const CVLDoc& before, const CVLDoc& after) {
    Same(before.m_strDescription, after.m_strDescription, "script description");
    Same(before.m_strVersion, after.m_strVersion, "version");
    Same(before.m_strAuthor1, after.m_strAuthor1, "author");
    const CProduct& p = *before.m_pProduct;
    const CProduct& q = *after.m_pProduct;
    SameResources(p.m_Inputs.data(), q.m_Inputs.data(), p.m_wInputs);
    SameResources(p.m_Outputs.data(), q.m_Outputs.data(), p.m_wOutputs);
    SameResources(p.m_Flags.data(), q.m_Flags.data(), p.m_wFlags);
    SameResources(p.m_Vars.data(), q.m_Vars.data(), p.m_wVars);
    for (std::size_t i = 0; i < p.m_wPorts; ++i) {
        const CProductPort& a = p.m_Ports[i];
        const CProductPort& b = q.m_Ports[i];
        Same(a.m_strName, b.m_strName, "port name");
        Same(a.m_strBaudRate, b.m_strBaudRate, "baud rate");
        Same(a.m_strParity, b.m_strParity, "parity");
        Same(a.m_strDataBits, b.m_strDataBits, "data bits");
        Same(a.m_strStopBits, b.m_strStopBits, "stop bits");
        Same(a.m_strScsiAddress, b.m_strScsiAddress, "SCSI address");
        Same(a.m_strProtocol, b.m_strProtocol, "protocol");
        Same(a.m_strErrorSequence, b.m_strErrorSequence, "error sequence");
        Same(a.m_strComment, b.m_strComment, "port comment");
    }
    SameStrings(before.m_poDataStrList, after.m_poDataStrList);
    SameStrings(before.m_poLcdStrList, after.m_poLcdStrList);
    if (after.m_poSeqList.size() != before.m_poSeqList.size())
        Fail("the number of sequences changed");
    for (std::size_t i = 0; i < before.m_poSeqList.size(); ++i) {
        const CSeq& a = *before.m_poSeqList[i];
        const CSeq& b = *after.m_poSeqList[i];
        Same(a.m_strName, b.m_strName, "sequence name");
        Same(a.m_strDescription, b.m_strDescription, "sequence description");
        for (std::size_t t = 0; t < a.m_aTriggers.size(); ++t)
            SameTrigger(a.m_aTriggers[t], b.m_aTriggers[t]);
        if (b.m_poEventList.size() != a.m_poEventList.size())
            Fail("a sequence's number of events changed");
        for (std::size_t e = 0; e < a.m_poEventList.size(); ++e)
            SameEvent(*a.m_poEventList[e], *b.m_poEventList[e]);
    }
}

// Whether the file's layout can hold the edited field at all (see the top of the file).
bool Holdable(const CVLDoc& doc) {
    for (const auto& seq : doc.m_poSeqList)
        for (const auto& event : seq->m_poEventList)
            if (!RowHoldable(*event))
                return false;
    const CProduct& p = *doc.m_pProduct;
    for (std::size_t i = 0; i < p.m_wInputs; ++i)
        if (p.m_Inputs[i].m_strName.empty() && p.m_Inputs[i].m_strComment.empty())
            return false; // an empty value: the product's own name stays
    for (const auto& string : doc.m_poDataStrList)
        if (string->m_strData.empty())
            return false; // a string line without data is no string
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 4096)
        return 0;
    static platform::SilentUi ui;
    platform::SetUi(&ui);
    {
        auto doc = Read(ShippedScript());
        int sequence = -1;
        std::string* field = Field(*doc, data[0], data[1], sequence);
        if (field) {
            field->assign(reinterpret_cast<const char*>(data + 2), size - 2);
            // The save leaves in the model the texts as the file holds them.
            const std::string first = Saved(*doc);
            if (Holdable(*doc)) {
                auto again = Read(first);
                SameScript(*doc, *again);
                if (Saved(*again) != first)
                    Fail("the reopened script saved to another text");
            }
        }
    }
    platform::SetUi(nullptr);
    return 0;
}
