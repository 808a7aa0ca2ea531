// The script source file writer: the file as a whole, the resource sections and the sequence
// sections with their event tables. Every line goes through the document's bounded line writer.
#include "script/script_file.h"
#include "script/vl_doc.h"

#include "platform/paths.h"
#include "script/text_utils.h"
#include "script/time_conversions.h"
#include "script/writable_text.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Two thin wrappers of NormalizeName: NameForm passes true and serves names, trigger parts and
// port protocol and error texts; Trimmed passes false and serves the data of data and LCD strings.
std::string NameForm(std::string_view text) {
    return NormalizeName(text, true);
}
std::string Trimmed(std::string_view text) {
    return NormalizeName(text, false);
}

// The white space that NormalizeName trims and converts.
inline bool IsWhite(char c) {
    // These are the six characters that C's isspace accepts in the default locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text without its leading and trailing white space; most texts have none.
std::string_view TrimmedView(std::string_view text) {
    // When neither end is white, the view itself is returned and TrimWhiteSpace is not called. An
    // empty text is also returned as it is.
    if (text.empty() || (!IsWhite(text.front()) && !IsWhite(text.back())))
        return text;
    return TrimWhiteSpace(text);
}

// The size is counted through the view, so no string is built. The counting pass of the event
// table sums these lengths.
std::size_t TrimmedLength(std::string_view text) {
    return TrimmedView(text).size();
}

// Puts `text` at `out` as it stands, then `blanks` blanks; answers the end.
char* PutText(char* out, std::string_view text, std::size_t blanks = 0) {
    // memcpy is skipped for an empty text, whose data pointer may be null. The caller must have
    // room for text.size() plus `blanks` characters at `out`.
    if (!text.empty())
        std::memcpy(out, text.data(), text.size());
    out += text.size();
    std::memset(out, ' ', blanks);
    return out + blanks;
}

// Fills a column: `width` minus `length` blanks (none when the text fills the column).
void Pad(std::string& line, std::size_t width, std::size_t length) {
    // Widths and lengths are raw sizes. For example, width 8 and a 5-character text add 3 blanks,
    // and a longer text adds none rather than wrapping the subtraction.
    if (width > length)
        line.append(width - length, ' ');
}

// Gives four two-digit parts as a:b:c.d, with TwoDigitText padding each part as it does in keys
// such as Input01.
std::string TimeText(const std::array<std::int32_t, 4>& time) {
    return TwoDigitText(time[0]) + ':' + TwoDigitText(time[1]) + ':' + TwoDigitText(time[2]) + '.' +
           TwoDigitText(time[3]);
}

// The I/O part is written as the name followed by GOES ON or GOES OFF. The combine word follows
// only when a variable part comes after it, and a combine value other than And or Or adds nothing.
// A comparison index beyond the six known names adds no operator text.
std::string TriggerText(const CTrigger& trigger) {
    static constexpr std::array<const char*, 6> kComparisons{" EQ ", " NE ", " GT ",
                                                             " LT ", " GE ", " LE "};
    std::string text;
    if (!trigger.m_strIoName.empty()) {
        text += NameForm(trigger.m_strIoName);
        text += trigger.m_nGoesOn ? " GOES ON" : " GOES OFF";
        if (!trigger.m_strVariable.empty()) {
            if (trigger.m_wCombine == CTrigger::And)
                text += ", AND ";
            else if (trigger.m_wCombine == CTrigger::Or)
                text += ", OR ";
        }
    }
    if (!trigger.m_strVariable.empty()) {
        text += NameForm(trigger.m_strVariable);
        if (trigger.m_wComparison < kComparisons.size())
            text += kComparisons[trigger.m_wComparison];
        text += NameForm(trigger.m_strValue);
    }
    return text;
}

// A heading column: the word and the blanks that fill the column, or only blanks when the
// column is narrower than six characters.
void HeadingColumn(std::string& line, std::size_t width, const char* word) {
    // A column of width 8 gets "Label" and 3 blanks, exactly 8 characters. Six is the least width
    // that still leaves at least one blank after a five-letter word.
    if (width >= 6) {
        line += word;
        line.append(width - 5, ' ');
    } else {
        line.append(width, ' ');
    }
}

void RuleColumn(std::string& line, std::size_t width) {
    // Every event-table width has been raised by one, so width is at least 1 and width - 1 cannot
    // wrap. For example, width 4 gives "--- ".
    line.append(width - 1, '-');
    line += ' ';
}

template <typename Array> std::size_t Count(const Array& entries, std::uint16_t count) {
    // The recorded count is clamped to the array's size, so a count of 40 against an array of 32
    // entries walks 32.
    return std::min<std::size_t>(count, entries.size());
}

// The texts as the file holds them; a string without a name takes its default one.
template <typename List> bool MakeStringsWritable(List& list, const char* defaultWord) {
    // A string that still has no name after conversion takes defaultWord and its 1-based position,
    // so the third unnamed data string becomes datastring3. That rename counts as a change.
    bool changed = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto& item = *list[i];
        changed |= MakeTextWritable(FileText::StringName, item.m_strName);
        changed |= MakeTextWritable(FileText::StringData, item.m_strData);
        changed |= MakeTextWritable(FileText::StringComment, item.m_strComment);
        if (item.m_strName.empty()) {
            item.m_strName = defaultWord + std::to_string(i + 1);
            changed = true;
        }
    }
    return changed;
}

} // namespace

bool ScriptFileWriter::MakeTextsWritable(std::uint32_t flags, int first, int last) {
    // Each group of texts is converted only under the flag that writes it, so texts of unwritten
    // sections stay untouched. Every MakeTextWritable result is ORed in, so one change anywhere
    // makes the answer true.
    bool changed = false;
    if (flags & CVLDoc::kWriteUnit)
        for (std::string* text :
             {&doc_.m_strDescription, &doc_.m_strVersion, &doc_.m_strAuthor1, &doc_.m_strAuthor2,
              &doc_.m_strAuthor3, &doc_.m_strExternalFrequency})
            changed |= MakeTextWritable(FileText::KeyValue, *text);
    // Without a product, no resource or port text is touched, just as the writers then write no
    // entries.
    if (CProduct* p = doc_.m_pProduct.get()) {
        auto names = [&changed](auto& entries, std::uint16_t count) {
            for (std::size_t i = 0; i < Count(entries, count); ++i) {
                changed |= MakeTextWritable(FileText::ResourceName, entries[i].m_strName);
                changed |= MakeTextWritable(FileText::Comment, entries[i].m_strComment);
            }
        };
        if (flags & CVLDoc::kWriteInputs)
            names(p->m_Inputs, p->m_wInputs);
        if (flags & CVLDoc::kWriteOutputs)
            names(p->m_Outputs, p->m_wOutputs);
        if (flags & CVLDoc::kWriteFlags)
            names(p->m_Flags, p->m_wFlags);
        if (flags & CVLDoc::kWriteVars)
            names(p->m_Vars, p->m_wVars);
        if (flags & CVLDoc::kWritePorts)
            for (std::size_t i = 0; i < Count(p->m_Ports, p->m_wPorts); ++i) {
                CProductPort& port = p->m_Ports[i];
                for (std::string* field :
                     {&port.m_strName, &port.m_strBaudRate, &port.m_strParity, &port.m_strDataBits,
                      &port.m_strStopBits, &port.m_strScsiAddress, &port.m_strProtocol,
                      &port.m_strErrorSequence})
                    changed |= MakeTextWritable(FileText::PortField, *field);
                changed |= MakeTextWritable(FileText::Comment, port.m_strComment);
            }
    }
    // The sequences that follow are bounded by the same range check as WriteSequences, so exactly
    // the sequences it writes are converted. A range that fails the check converts none.
    if ((flags & CVLDoc::kWriteDataStrings) && !doc_.m_poDataStrList.empty())
        changed |= MakeStringsWritable(doc_.m_poDataStrList, "datastring");
    if ((flags & CVLDoc::kWriteLcdStrings) && !doc_.m_poLcdStrList.empty())
        changed |= MakeStringsWritable(doc_.m_poLcdStrList, "lcdstring");
    // A sequence's header must read back as its name, and each row as its texts.
    if ((flags & CVLDoc::kWriteSequences) && first >= 1 &&
        last <= static_cast<int>(doc_.m_poSeqList.size()))
        for (int number = first; number <= last; ++number)
            changed |=
                MakeSequenceWritable(*doc_.m_poSeqList[static_cast<std::size_t>(number - 1)]);
    return changed;
}

bool ScriptFileWriter::WriteScript(std::uint32_t flags, int first, int last) {
    // The flag starts true on each pass, and WriteScript answers whatever the flag holds after the
    // last line and the terminating NUL.
    doc_.SetWriteOk(true);
    // kWriteFull adds the opening comment line, the window placement, the compiler and connection
    // sections, the banners and the per-sequence window, level and Events keys, and the
    // event-table rule. Without it, only the chosen contents are written.
    if (flags & CVLDoc::kWriteFull) {
        doc_.WriteLine("; KSF Velmora source file, Brevant Inc. ");
        WriteWindowPlacement();
    }
    if (flags & CVLDoc::kWriteUnit) {
        WriteUnitSection(flags);
        if (flags & CVLDoc::kWriteFull) {
            WriteCompilerSection();
            WriteConnectionSection();
        }
        // WriteSmpteSection runs with the unit section whether or not the write is full.
        WriteSmpteSection();
    }
    if (flags & CVLDoc::kWriteInputs)
        WriteInputs();
    if (flags & CVLDoc::kWriteOutputs)
        WriteOutputs();
    if (flags & CVLDoc::kWriteFlags)
        WriteFlags();
    if (flags & CVLDoc::kWriteVars)
        WriteVars();
    if (flags & CVLDoc::kWritePorts)
        WritePorts();
    if (flags & CVLDoc::kWriteDataStrings)
        WriteDataStrings();
    if (flags & CVLDoc::kWriteLcdStrings)
        WriteLcdStrings();
    if (flags & CVLDoc::kWriteSequences)
        WriteSequences(first, last, flags);
    // The NUL goes at the cursor after the last line, whichever sections were chosen.
    doc_.TerminateWriteBuffer();
    return doc_.WriteOk();
}

// ---- [Inputs], [Outputs], [Flags], [Vars] ----

void ScriptFileWriter::WriteResourceNames(const char* sectionName, const char* keyWord,
                                          const char* defaultWord, const CProductResource* entries,
                                          std::size_t count) {
    // The blank line and the header are written even with no entries; a count of 0 then ends the
    // section there.
    doc_.WriteLine(std::nullopt);
    doc_.WriteLine("[" + std::string(sectionName) + "]");
    if (count == 0)
        return;
    // Entry index 2 named input3 with no comment is a default and is skipped. The same name with a
    // comment is written.
    auto isDefault = [&](std::size_t i) {
        return entries[i].m_strComment.empty() &&
               entries[i].m_strName == defaultWord + std::to_string(i + 1);
    };
    // The name column is as wide as the longest written name, so comments line up, and skipped
    // entries do not widen it. Pad goes by raw sizes, which match the name form once the texts
    // have been made writable.
    std::size_t width = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (!isDefault(i))
            width = std::max(width, entries[i].m_strName.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (isDefault(i))
            continue;
        const CProductResource& entry = entries[i];
        std::string value = NameForm(entry.m_strName);
        if (!entry.m_strComment.empty()) {
            Pad(value, width, entry.m_strName.size());
            value += " ;";
            value += entry.m_strComment;
        }
        // Keys count from 1, so index 0 with keyWord Input gives Input01.
        doc_.WriteLine(keyWord + TwoDigitText(static_cast<long long>(i + 1)), value);
    }
}

void ScriptFileWriter::WriteInputs() {
    const CProduct* p = doc_.m_pProduct.get();
    // Without a product, the section is still written, empty.
    WriteResourceNames("Inputs", "Input", "input", p ? p->m_Inputs.data() : nullptr,
                       p ? Count(p->m_Inputs, p->m_wInputs) : 0);
}

void ScriptFileWriter::WriteOutputs() {
    const CProduct* p = doc_.m_pProduct.get();
    WriteResourceNames("Outputs", "Output", "output", p ? p->m_Outputs.data() : nullptr,
                       p ? Count(p->m_Outputs, p->m_wOutputs) : 0);
}

void ScriptFileWriter::WriteFlags() {
    const CProduct* p = doc_.m_pProduct.get();
    WriteResourceNames("Flags", "Flag", "flag", p ? p->m_Flags.data() : nullptr,
                       p ? Count(p->m_Flags, p->m_wFlags) : 0);
}

void ScriptFileWriter::WriteVars() {
    const CProduct* p = doc_.m_pProduct.get();
    WriteResourceNames("Vars", "Var", "var", p ? p->m_Vars.data() : nullptr,
                       p ? Count(p->m_Vars, p->m_wVars) : 0);
}

// ---- [Ports] ----

void ScriptFileWriter::WritePorts() {
    const CProduct* p = doc_.m_pProduct.get();
    // Unlike the four resource sections, a missing product or a zero count writes nothing at all.
    const std::size_t count = p ? Count(p->m_Ports, p->m_wPorts) : 0;
    if (count == 0)
        return; // not even the header
    doc_.WriteLine(std::nullopt);
    doc_.WriteLine("[Ports]");

    // These are the widths of the name, baud-rate, protocol and error-sequence columns. Parity,
    // data bits and the stop-bits or SCSI field are not padded.
    std::size_t wName = 0, wBaud = 0, wProtocol = 0, wError = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const CProductPort& port = p->m_Ports[i];
        wName = std::max(wName, port.m_strName.size());
        wBaud = std::max(wBaud, port.m_strBaudRate.size());
        wProtocol = std::max(wProtocol, port.m_strProtocol.size());
        wError = std::max(wError, port.m_strErrorSequence.size());
    }
    // An empty parity, data-bits, stop-bits or SCSI field is written as one blank between its
    // commas.
    auto orBlank = [](const std::string& text) { return text.empty() ? std::string(" ") : text; };

    for (std::size_t i = 0; i < count; ++i) {
        const CProductPort& port = p->m_Ports[i];
        std::string value = NameForm(port.m_strName);
        Pad(value, wName, port.m_strName.size());
        value += ',';
        value += port.m_strBaudRate;
        Pad(value, wBaud, port.m_strBaudRate.size());
        value += ',';
        value += orBlank(port.m_strParity);
        value += ',';
        value += orBlank(port.m_strDataBits);
        value += ',';
        // The fifth field is the stop bits for a Serial interface and the SCSI address for SCSI,
        // compared without case. Any other interface leaves the field empty, with no blank.
        if (platform::EqualsNoCase(port.m_strInterface, "Serial"))
            value += orBlank(port.m_strStopBits);
        else if (platform::EqualsNoCase(port.m_strInterface, "SCSI"))
            value += orBlank(port.m_strScsiAddress);
        value += ',';
        value += NameForm(port.m_strProtocol);
        Pad(value, wProtocol, port.m_strProtocol.size());
        // An error sequence is padded to wError + 1, so its comma, text and blanks take wError + 2
        // characters.
        if (!port.m_strErrorSequence.empty()) {
            value += ',';
            value += NameForm(port.m_strErrorSequence);
            Pad(value, wError + 1, port.m_strErrorSequence.size());
        }
        if (!port.m_strComment.empty()) {
            // A row without an error sequence adds the same wError + 2 blanks, so its ';' lines up
            // with rows that have one; wError 6 gives 8 blanks. When no port has an error
            // sequence, a single blank parts the protocol from the ';'.
            if (port.m_strErrorSequence.empty())
                value.append(wError == 0 ? 1 : wError + 2, ' ');
            value += ';';
            value += port.m_strComment;
        }
        // Port keys count from 0, so the first port is Port00.
        doc_.WriteLine("Port" + TwoDigitText(static_cast<long long>(i)), value);
    }
}

// ---- [DataStrings], [LcdStrings] ----

namespace {

template <typename List, typename Write> void WriteStrings(const List& list, Write&& writeLine) {
    // Both widths come from the raw sizes of every string in the list. With names "a" and "long",
    // the row for "a" gets three blanks after '=' before its data.
    std::size_t wName = 0, wData = 0;
    for (const auto& item : list) {
        wName = std::max(wName, item->m_strName.size());
        wData = std::max(wData, item->m_strData.size());
    }
    // The blanks stand between '=' and the data, so that the data texts line up.
    for (const auto& item : list) {
        std::string value;
        Pad(value, wName, item->m_strName.size());
        value += Trimmed(item->m_strData);
        if (!item->m_strComment.empty()) {
            // The data is padded to the widest data's raw size before " ;" and the comment, so
            // comments line up.
            Pad(value, wData, item->m_strData.size());
            value += " ;";
            value += item->m_strComment;
        }
        writeLine(item->m_strName, value);
    }
}

} // namespace

void ScriptFileWriter::WriteDataStrings() {
    doc_.WriteLine(std::nullopt);
    doc_.WriteLine("[DataStrings]");
    // The header is written even when the list is empty.
    if (doc_.m_poDataStrList.empty())
        return;
    WriteStrings(doc_.m_poDataStrList, [this](const std::string& key, const std::string& value) {
        doc_.WriteLine(key, value);
    });
}

void ScriptFileWriter::WriteLcdStrings() {
    doc_.WriteLine(std::nullopt);
    doc_.WriteLine("[LcdStrings]");
    if (doc_.m_poLcdStrList.empty())
        return;
    WriteStrings(doc_.m_poLcdStrList, [this](const std::string& key, const std::string& value) {
        doc_.WriteLine(key, value);
    });
}

// ---- Sequences ----

void ScriptFileWriter::WriteBanner(std::string_view text, std::uint32_t flags) {
    // Without kWriteFull, the banner is just a blank line and the text as a bracketed header.
    if (!(flags & CVLDoc::kWriteFull)) {
        doc_.WriteLine(std::nullopt);
        doc_.WriteLine("[" + std::string(text) + "]");
        return;
    }
    // Every box line is n + 6 characters: "; " with n + 4 stars, or "; * ", the text or n blanks,
    // and " *". For "Sequence 2:  Main" (17 characters), each line has 23.
    const std::size_t n = text.size();
    const std::string stars = "; " + std::string(n + 4, '*');
    const std::string blanks = "; * " + std::string(n, ' ') + " *";
    doc_.WriteLine(std::nullopt);
    doc_.WriteLine(stars);
    doc_.WriteLine(blanks);
    doc_.WriteLine("; * " + std::string(text) + " *");
    doc_.WriteLine(blanks);
    doc_.WriteLine(stars);
    doc_.WriteLine(std::nullopt);
}

void ScriptFileWriter::WriteSequences(int first, int last, std::uint32_t flags) {
    // A range starting below 1 or ending past the list writes nothing, and so does first greater
    // than last.
    if (first < 1 || last > static_cast<int>(doc_.m_poSeqList.size()))
        return;
    const bool full = (flags & CVLDoc::kWriteFull) != 0;
    // A key is written only when its value is nonzero; a cleared setting writes no key at all.
    auto enabled = [this](const char* key, std::int32_t on) {
        if (on)
            doc_.WriteLine(key, "Enabled");
    };
    // The key order follows m_aTriggers, whose indices 0 to 3 are start, stop, pause and reset, as
    // in CSeq::GetTriggerText.
    static constexpr std::array<const char*, 4> kTriggerKeys{"StartTrigger", "StopTrigger",
                                                             "PauseTrigger", "ResetTrigger"};

    for (int number = first; number <= last; ++number) {
        CSeq& seq = *doc_.m_poSeqList[static_cast<std::size_t>(number - 1)];
        // With headers on, each sequence opens with its banner; otherwise a single blank line
        // parts it from what came before.
        if (doc_.m_nWriteHeaders)
            WriteBanner("Sequence " + std::to_string(number) + ":  " + seq.m_strName, flags);
        else
            doc_.WriteLine(std::nullopt);

        if (full) {
            // The name form equals the name once MakeSequenceWritable has run.
            doc_.WriteLine("[Sequence: " + NameForm(seq.m_strName) + "]");
            // The window position is left out when any of its four coordinates is -1.
            if (std::none_of(seq.m_anWindowPos.begin(), seq.m_anWindowPos.end(),
                             [](std::int32_t v) { return v == -1; }))
                doc_.WriteLine("EventsWindowPosition",
                               std::to_string(seq.m_anWindowPos[0]) + ", " +
                                   std::to_string(seq.m_anWindowPos[1]) + ", " +
                                   std::to_string(seq.m_anWindowPos[2]) + ", " +
                                   std::to_string(seq.m_anWindowPos[3]));
            if (seq.m_nMaximized)
                doc_.WriteLine("EventsWindowMaximized", "TRUE");
            if (seq.m_nMinimized)
                doc_.WriteLine("EventsWindowMinimized", "TRUE");
            std::string widths;
            for (std::size_t i = 0; i < seq.m_awEventColWidths.size(); ++i) {
                if (i)
                    widths += ", ";
                widths += std::to_string(seq.m_awEventColWidths[i]);
            }
            doc_.WriteLine("EventColWidths", widths);
        }
        if (!seq.m_strDescription.empty())
            doc_.WriteLine("Description", seq.m_strDescription);
        // Level 1 is never written, and no level is written outside a full write.
        if (full && seq.m_wLevel != 1)
            doc_.WriteIntLine("Level", seq.m_wLevel);
        enabled("AutoStart", seq.m_nAutoStart);
        enabled("Looping", seq.m_nLooping);
        enabled("FreezeWhileWaiting", seq.m_nFreezeWhileWaiting);
        enabled("Restart", seq.m_nRestart);
        // A RestartLockout of 0 is left out.
        if (seq.m_wRestartLockout != 0)
            doc_.WriteIntLine("RestartLockout", seq.m_wRestartLockout);
        if (seq.m_nSmpteStartOn)
            doc_.WriteLine("SmpteStartTrigger", TimeText(seq.m_anSmpteStart));
        // ChaseMode is written only together with the chase start: a nonzero mode as JamSync, zero
        // as RunOnce.
        if (seq.m_nChaseOn) {
            doc_.WriteLine("TimecodeChaseStart", TimeText(seq.m_anChaseStart));
            doc_.WriteLine("ChaseMode", seq.m_nChaseMode ? "JamSync" : "RunOnce");
        }
        for (std::size_t t = 0; t < kTriggerKeys.size(); ++t)
            if (seq.m_aTriggers[t].IsSet())
                doc_.WriteLine(kTriggerKeys[t], TriggerText(seq.m_aTriggers[t]));
        if (full)
            doc_.WriteLine("Events", "Standard");
        // A blank line parts the keys from the event table.
        doc_.WriteLine(std::nullopt);
        WriteEventTable(seq, flags);
    }
}

void ScriptFileWriter::WriteEventTable(CSeq& sequence, std::uint32_t flags) {
    // Each column one wider than its longest text, so every text is followed by at least
    // one blank: a row is as long as its trimmed texts and the column widths, less the
    // lengths its blanks go by. The counting pass (no buffer) sums that up in this one walk
    // over the events and makes no rows.
    const bool counting = doc_.m_Writer.Capacity() == 0;
    std::size_t wLabel = 0, wEvent = 0, w1 = 0, w2 = 0, w3 = 0, w4 = 0;
    std::size_t texts = 0;
    std::size_t lengths = 0;
    for (const auto& event : sequence.m_poEventList) {
        const CEvnt& e = *event;
        wLabel = std::max(wLabel, e.m_strLabel.size());
        wEvent = std::max(wEvent, e.m_strEvent.size());
        w1 = std::max(w1, e.m_strData1.size());
        w2 = std::max(w2, e.m_strData2.size());
        w3 = std::max(w3, e.m_strData3.size());
        // Data4's width counts its trimmed text, because its fill goes by the trimmed length; the
        // other widths take raw sizes.
        w4 = std::max(w4, TrimmedLength(e.m_strData4));
        if (counting) {
            // The skip mark, the blank after the time and the line end; Data4 and its blanks
            // fill its column exactly.
            texts += 1 + TrimmedLength(e.m_strLabel) + e.m_strTime.size() + 1 +
                     TrimmedLength(e.m_strEvent) + TrimmedLength(e.m_strData1) +
                     TrimmedLength(e.m_strData2) + TrimmedLength(e.m_strData3) + 2;
            // A comment adds its ';' and its text.
            if (!e.m_strComment.empty())
                texts += 1 + e.m_strComment.size();
            // These raw sizes are subtracted once at the end. A column's blanks are its width less
            // the text's raw size, so all the blanks together are the rows times the widths, less
            // these sizes.
            lengths += e.m_strLabel.size() + e.m_strEvent.size() + e.m_strData1.size() +
                       e.m_strData2.size() + e.m_strData3.size();
        }
    }
    // Each width becomes one more than its longest text. Labels of up to 4 characters give wLabel
    // 5, so a label "L1" gets 3 blanks.
    ++wLabel, ++wEvent, ++w1, ++w2, ++w3, ++w4;

    // The leading ';' takes the skip-mark column and makes the heading a comment line. The heading
    // and the rule use the same widths as the rows.
    if (doc_.m_nWriteHeaders) {
        std::string heading = ";";
        HeadingColumn(heading, wLabel, "Label");
        heading += "Time     ";
        HeadingColumn(heading, wEvent, "Event");
        HeadingColumn(heading, w1, "Data1");
        HeadingColumn(heading, w2, "Data2");
        HeadingColumn(heading, w3, "Data3");
        HeadingColumn(heading, w4, "Data4");
        heading += "Comment";
        doc_.WriteLine(heading);
        if (flags & CVLDoc::kWriteFull) {
            std::string rule = ";";
            RuleColumn(rule, wLabel);
            rule += "-------- ";
            RuleColumn(rule, wEvent);
            RuleColumn(rule, w1);
            RuleColumn(rule, w2);
            RuleColumn(rule, w3);
            // The Data4 rule has w4 - 1 dashes. Its blank comes from the " -------" of the Comment
            // rule.
            rule.append(w4 - 1, '-');
            rule += " -------";
            doc_.WriteLine(rule);
        }
    }

    if (counting) {
        // The rows counted as one line of their total length: the pass copies nothing.
        const std::size_t rows = sequence.m_poEventList.size();
        if (rows != 0)
            doc_.m_Writer.ClaimLine(texts + rows * (wLabel + wEvent + w1 + w2 + w3 + w4) - lengths);
        return;
    }

    // Each row is measured first and then put straight into the write buffer: the table is
    // the bulk of the file. A field's form is as long as its trimmed text; the blanks that
    // fill a column go by the text's own length.
    auto fill = [](std::size_t width, std::size_t length) {
        // Every width exceeds the size it is given by at least one, and the check returns 0 rather
        // than wrapping.
        return width > length ? width - length : 0;
    };
    for (const auto& event : sequence.m_poEventList) {
        const CEvnt& e = *event;
        const std::string_view label = TrimmedView(e.m_strLabel);
        const std::string_view name = TrimmedView(e.m_strEvent);
        const std::string_view data1 = TrimmedView(e.m_strData1);
        const std::string_view data2 = TrimmedView(e.m_strData2);
        const std::string_view data3 = TrimmedView(e.m_strData3);
        const std::string_view data4 = TrimmedView(e.m_strData4);
        const std::size_t bLabel = fill(wLabel, e.m_strLabel.size());
        const std::size_t bEvent = fill(wEvent, e.m_strEvent.size());
        const std::size_t b1 = fill(w1, e.m_strData1.size());
        const std::size_t b2 = fill(w2, e.m_strData2.size());
        const std::size_t b3 = fill(w3, e.m_strData3.size());
        // Unlike the other columns, Data4's fill goes by its trimmed view, so its text and blanks
        // always come to exactly w4.
        const std::size_t b4 = fill(w4, data4.size());
        // The length matches what the puts below write: the skip mark, seven texts with their
        // blanks, the one blank after the time, an optional ';' and comment, and "\r\n".
        std::size_t length = 1 + label.size() + bLabel + e.m_strTime.size() + 1 + name.size() +
                             bEvent + data1.size() + b1 + data2.size() + b2 + data3.size() + b3 +
                             data4.size() + b4 + 2;
        if (!e.m_strComment.empty())
            length += 1 + e.m_strComment.size();

        char* out = doc_.m_Writer.ClaimLine(length);
        // A row that cannot be claimed is left out, and the next row is tried.
        if (!out)
            continue;
        // Writable texts are their own name forms.
        *out++ = e.m_strSkip.empty() ? ' ' : '*';
        out = PutText(out, label, bLabel);
        out = PutText(out, e.m_strTime, 1);
        out = PutText(out, name, bEvent);
        out = PutText(out, data1, b1);
        out = PutText(out, data2, b2);
        out = PutText(out, data3, b3);
        out = PutText(out, data4, b4);
        if (!e.m_strComment.empty()) {
            *out++ = ';';
            out = PutText(out, e.m_strComment);
        }
        // The row ends in CR LF as the last two claimed characters; no NUL is stored here.
        out[0] = '\r';
        out[1] = '\n';
    }
}
