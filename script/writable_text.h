// The texts a script source file can hold, field by field. The reader of the file takes a ';'
// as the start of a comment, a '[' at a line's start as a section header, a '*' before a row
// as its skip mark, a digit at a row's start as its time, and white space as the end of most
// fields; a field's text must so keep clear of what would end it, hide it or move it.
//
// Every text of the model goes through one rule for its kind: the editors refuse a typed or
// replaced text the file cannot hold (UnwritableTextMessage names the character); everything
// else (a paste, an import, a wizard, and finally the save itself) makes the text writable
// (MakeTextWritable), so that the text the program keeps is the text a reopen reads.
#pragma once

#include <string>
#include <string_view>

class CEvnt;
class CSeq;
class CTrigger;

enum class FileText {
    Label,        // an event's label: the first text of its row
    Time,         // an event's time
    EventName,    // an event's name
    Data,         // Data1 to Data3: end at white space or ';' outside double quotes
    LastData,     // Data4: keeps its inner blanks, ends at ';' outside double quotes
    Comment,      // a comment that runs to its line's end (an event's, a resource's, a port's)
    KeyValue,     // a key's whole value: a description, a version, an author
    TriggerWord,  // a name or value of a trigger
    ResourceName, // an input, output, flag or variable name
    PortField,    // a port's name, baud rate, parity, data bits, stop bits or address, protocol
                  // or error sequence
    StringName,   // a data or LCD string's name
    StringData,   // a data or LCD string's data
    StringComment // a data or LCD string's comment (read back trimmed)
};

// Whether the file reads `text` back as it stands in a field of `kind`.
bool IsWritableText(FileText kind, std::string_view text);

// For a typed text: a message that names the character the file cannot hold where it stands,
// or empty when the text can be taken. What the file does to every text of the kind (white
// space trimmed, or in a name turned into '_', line breaks made blanks, the text ended at its
// first NUL) is not refused: the text is taken in the form MakeTextWritable gives it.
// `noun` names the field in the message ("A label", "The Name"); null: the kind's own noun.
std::string UnwritableTextMessage(FileText kind, std::string_view text, const char* noun = nullptr);

// The text as the file holds it: up to its first NUL (what the tables show of it), white space
// and line breaks as the file writes them, and each character the file cannot hold where it
// stands made a '_' (a label that would read as a skip mark or a time gets a '_' in front).
// Answers whether anything changed.
bool MakeTextWritable(FileText kind, std::string& text);

// A text that comes in from elsewhere (a clipboard block) put into `text` in the form the file
// holds: line breaks made blanks, then made writable. Each byte is checked as it is copied, so
// a text that needs nothing (nearly every one) costs the copy alone. Answers whether the form
// differs from `source`.
bool AssignWritableText(FileText kind, std::string& text, std::string_view source);

// Every text of an event, of a trigger, and of a sequence (its name, description, triggers
// and events). Each answers whether anything changed.
bool MakeEventWritable(CEvnt& event);
// Whether MakeEventWritable would leave the event as it is, without touching it.
bool IsEventWritable(const CEvnt& event);
bool MakeTriggerWritable(CTrigger& trigger);
bool MakeSequenceWritable(CSeq& sequence);
// A sequence's own texts only: its name, description and triggers.
bool MakeSequenceKeysWritable(CSeq& sequence);
