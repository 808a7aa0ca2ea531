/*
 * Tests the clipboard block that carries sequences: WriteSequencesBlock turns a list of sequences
 * into bytes, and ReadSequencesBlock turns them back into owned sequences plus a Status.
 * SequencesFitBlock and SequencesBlockCutsText tell beforehand whether a set fits the block's
 * counts and whether any text would be shortened. Round trips show which properties survive and
 * how they are normalized: flags become 0 or 1, levels are clamped, texts are cut at 255 bytes,
 * and chase and compile state fall back to defaults. One test pins the byte layout of the smallest
 * record, and others feed cut, forged and foreign blocks to the reader.
 */
#include "script/clipboard_block.h"
#include "script/sequence_clipboard.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using clipboard::ReadSequencesBlock;
using clipboard::SequencesBlock;
using clipboard::WriteSequencesBlock;
using Status = SequencesBlock::Status;

// Builds a sequence whose description is "About <name>" and whose events carry their index, so
// event 2 gets label "L2" and time "00:02.00" (the time text is only well formed below ten
// events). Data1 repeats the name so events of different sequences can be told apart after reading
// back. The constructor's second argument ends up in the Level field, as the layout test shows
// with 2.
std::unique_ptr<CSeq> MakeSequence(const std::string& name, int events) {
    auto seq = std::make_unique<CSeq>(name, 1);
    seq->m_strDescription = "About " + name;
    for (int i = 0; i < events; ++i) {
        auto event = std::make_unique<CEvnt>();
        event->m_strLabel = "L" + std::to_string(i);
        event->m_strTime = "00:0" + std::to_string(i) + ".00";
        event->m_strEvent = "Output_On";
        event->m_strData1 = name;
        event->m_strComment = "c";
        seq->m_poEventList.push_back(std::move(event));
    }
    return seq;
}

// Short alias for the writer; the sequences stay owned by the caller and are only read.
std::vector<std::uint8_t> Block(const std::vector<const CSeq*>& seqs) {
    return WriteSequencesBlock(seqs);
}

// Each case sets fields of a sequence, writes and reads it, and checks what came back.
TEST(SequencesBlock, PropertiesTriggersAndEventsComeBack) {
    // Each case pairs a label for SCOPED_TRACE with a setter, applied before writing, and a
    // checker, applied to the sequence read back; plain function pointers accept the captureless
    // lambdas below.
    struct Case {
        const char* what;
        void (*set)(CSeq&);
        void (*check)(const CSeq&);
    } cases[] = {
        {"flags and level",
         [](CSeq& s) {
             s.m_wLevel = 4;
             s.m_nAutoStart = 1;
             s.m_nLooping = 5; // any non-zero is on
             s.m_nFreezeWhileWaiting = 1;
             s.m_nRestart = 1;
             s.m_wRestartLockout = 65535;
             s.m_nMaximized = 1;
         },
         [](const CSeq& s) {
             EXPECT_EQ(s.m_wLevel, 4);
             EXPECT_EQ(s.m_nAutoStart, 1);
             // The looping value of 5 reads back as 1, so flags are normalized to one on or off
             // value.
             EXPECT_EQ(s.m_nLooping, 1);
             EXPECT_EQ(s.m_nFreezeWhileWaiting, 1);
             EXPECT_EQ(s.m_nRestart, 1);
             EXPECT_EQ(s.m_wRestartLockout, 65535);
             EXPECT_EQ(s.m_nMaximized, 1);
             // Minimized was never set and must stay off.
             EXPECT_EQ(s.m_nMinimized, 0);
         }},
        {"window position -1 and SMPTE hour 23",
         [](CSeq& s) {
             // The -1 entries must come back as -1, so positions are stored signed; the layout
             // test shows -1 as the two bytes FF FF.
             s.m_anWindowPos = {-1, 20, 300, -1};
             s.m_nSmpteStartOn = 1;
             s.m_anSmpteStart = {23, 59, 58, 29};
             // 9999 does not fit one byte, so the column widths are wider than a byte in the
             // block.
             s.m_awEventColWidths[8] = 9999;
         },
         [](const CSeq& s) {
             EXPECT_EQ(s.m_anWindowPos, (std::array<std::int32_t, 4>{-1, 20, 300, -1}));
             EXPECT_EQ(s.m_nSmpteStartOn, 1);
             EXPECT_EQ(s.m_anSmpteStart, (std::array<std::int32_t, 4>{23, 59, 58, 29}));
             EXPECT_EQ(s.m_awEventColWidths[8], 9999);
         }},
        {"chase, offset and compile flag are not carried",
         [](CSeq& s) {
             s.m_nChaseOn = 1;
             s.m_nChaseMode = 1;
             s.m_anChaseStart = {1, 2, 3, 4};
             s.m_dChaseStart = 500;
             s.m_strChaseStart = "00:00:16.20";
             // The setter puts chase values away from their defaults and clears NeedsCompile; the
             // checker expects defaults back and NeedsCompile set to 1, so a read sequence asks to
             // be compiled.
             s.m_nNeedsCompile = 0;
         },
         [](const CSeq& s) {
             EXPECT_EQ(s.m_nChaseOn, 0);
             EXPECT_EQ(s.m_nChaseMode, 0);
             EXPECT_EQ(s.m_anChaseStart, (std::array<std::int32_t, 4>{0, 0, 0, 0}));
             EXPECT_EQ(s.m_dChaseStart, 0.0);
             EXPECT_EQ(s.m_strChaseStart, "00:00:00.00");
             EXPECT_EQ(s.m_nNeedsCompile, 1);
         }},
        {"triggers",
         [](CSeq& s) {
             s.m_aTriggers[0].m_strIoName = "Door";
             s.m_aTriggers[0].m_nGoesOn = 0;
             s.m_aTriggers[3].m_strVariable = "Count";
             s.m_aTriggers[3].m_wCombine = CTrigger::Or;
             s.m_aTriggers[3].m_wComparison = CTrigger::LE;
             s.m_aTriggers[3].m_strValue = "12";
         },
         [](const CSeq& s) {
             EXPECT_EQ(s.m_aTriggers[0].m_strIoName, "Door");
             EXPECT_EQ(s.m_aTriggers[0].m_nGoesOn, 0);
             // Trigger 1 was not touched and reads back as goes-on, the default that the layout
             // test's trigger bytes also show.
             EXPECT_EQ(s.m_aTriggers[1].m_nGoesOn, 1);
             EXPECT_EQ(s.m_aTriggers[3].m_strVariable, "Count");
             EXPECT_EQ(s.m_aTriggers[3].m_wCombine, CTrigger::Or);
             EXPECT_EQ(s.m_aTriggers[3].m_wComparison, CTrigger::LE);
             EXPECT_EQ(s.m_aTriggers[3].m_strValue, "12");
         }},
        {"a text of 255 bytes whole, a longer one cut",
         [](CSeq& s) {
             // 255 bytes come back whole and 300 come back as 255, which matches a one-byte text
             // length.
             s.m_strName = std::string(255, 'n');
             s.m_strDescription = std::string(300, 'd');
         },
         [](const CSeq& s) {
             EXPECT_EQ(s.m_strName, std::string(255, 'n'));
             EXPECT_EQ(s.m_strDescription, std::string(255, 'd'));
         }},
    };
    // Each case starts from a fresh two-event sequence, so one case's settings cannot leak into
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto seq = MakeSequence("Main", 2);
        c.set(*seq);
        const SequencesBlock read = ReadSequencesBlock(Block({seq.get()}));
        ASSERT_EQ(read.status, Status::Ok);
        ASSERT_EQ(read.sequences.size(), 1u);
        c.check(*read.sequences[0]);
    }
}

TEST(SequencesBlock, SequencesKeepTheirOrderAndEvents) {
    auto a = MakeSequence("A", 1), b = MakeSequence("B", 3), c = MakeSequence("C", 0);
    const auto bytes = Block({a.get(), b.get(), c.get()});
    // The first byte is the block's tag, 0 for sequences (1 is an events block, as the
    // foreign-block test shows), and the second byte is the count of sequences.
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 3);
    const SequencesBlock read = ReadSequencesBlock(bytes);
    ASSERT_EQ(read.status, Status::Ok);
    ASSERT_EQ(read.sequences.size(), 3u);
    const CSeq& second = *read.sequences[1];
    EXPECT_EQ(second.m_strName, "B");
    EXPECT_EQ(second.m_strDescription, "About B");
    ASSERT_EQ(second.m_poEventList.size(), 3u);
    EXPECT_EQ(second.m_poEventList[2]->m_strLabel, "L2");
    EXPECT_EQ(second.m_poEventList[2]->m_strTime, "00:02.00");
    EXPECT_EQ(second.m_poEventList[2]->m_strData1, "B");
    // Data4 was never set and comes back empty.
    EXPECT_EQ(second.m_poEventList[2]->m_strData4, "");
    EXPECT_TRUE(read.sequences[2]->m_poEventList.empty());
    // Written again, the block is the same.
    std::vector<const CSeq*> again;
    for (const auto& seq : read.sequences)
        again.push_back(seq.get());
    // Writing the read sequences again yields the same bytes, so nothing the writer emits is lost
    // on reading.
    EXPECT_EQ(Block(again), bytes);
}

// The layout byte by byte for an unnamed sequence without events: tag, count, two empty texts,
// the 45-byte property block, four trigger records of 8 bytes, the event count.
TEST(SequencesBlock, LayoutOfTheSmallestRecord) {
    CSeq seq("", 2);
    seq.m_anWindowPos = {-1, 1, 2, 3};
    seq.m_nAutoStart = 1;
    seq.m_anSmpteStart = {1, 2, 3, 4};
    const auto bytes = Block({&seq});
    // 2 for tag and count, 2 for the two empty texts (a zero length byte each), 45 property bytes,
    // four 8-byte trigger records and a 2-byte event count give 83 bytes.
    ASSERT_EQ(bytes.size(), 2u + 2 + 45 + 4 * 8 + 2);
    // Skips tag, count and the two zero length bytes, so p points at the first property byte.
    const std::uint8_t* p = bytes.data() + 4;
    // -1 is written as FF FF and 1 as 01 00: window positions are two-byte little-endian values.
    EXPECT_EQ(std::vector<std::uint8_t>(p, p + 4), (std::vector<std::uint8_t>{0xFF, 0xFF, 1, 0}));
    // Level occupies two bytes, and its low byte holds the 2 passed to the constructor.
    EXPECT_EQ(p[28], 2); // Level
    EXPECT_EQ(p[29], 0);
    EXPECT_EQ(p[30], 1); // AutoStart
    EXPECT_EQ(p[37], 1); // hours of the SMPTE start
    EXPECT_EQ(p[43], 4); // its frames
    // Trigger records follow the 45 property bytes, and here each holds six fields in eight bytes
    // because its three texts are empty.
    const std::uint8_t* trigger = p + 45;
    // Empty io name, goes on, AND, empty variable, EQ, empty value.
    EXPECT_EQ(std::vector<std::uint8_t>(trigger, trigger + 8),
              (std::vector<std::uint8_t>{0, 1, 0, 0, 0, 0, 0, 0}));
}

TEST(SequencesBlock, ReadFlagsAreOnOnlyAtOneAndLevelsAreClamped) {
    CSeq seq("S", 1);
    auto bytes = Block({&seq});
    const std::size_t props = 2 + 2 + 1; // tag, count, name "S", empty description
    bytes[props + 1 + 30] = 2;           // AutoStart byte neither 0 nor 1
    bytes[props + 1 + 28] = 9;           // Level 9
    auto read = ReadSequencesBlock(bytes);
    ASSERT_EQ(read.status, Status::Ok);
    // A flag byte of 2 reads as off; only 1 counts as on.
    EXPECT_EQ(read.sequences[0]->m_nAutoStart, 0);
    // Level 9 is clamped down to 6, and below a level of 0 is raised to 1, so read levels lie
    // between 1 and 6.
    EXPECT_EQ(read.sequences[0]->m_wLevel, 6);
    bytes[props + 1 + 28] = 0;
    EXPECT_EQ(ReadSequencesBlock(bytes).sequences[0]->m_wLevel, 1);
}

TEST(SequencesBlock, ShortForgedAndForeignBlocksGiveNothing) {
    auto a = MakeSequence("A", 2), b = MakeSequence("B", 2);
    const auto good = Block({a.get(), b.get()});
    // Every cut short of the whole block ends inside a record.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const auto read = ReadSequencesBlock(std::span(good.data(), n));
        EXPECT_EQ(read.status, Status::Damaged) << n;
        // A damaged read hands back no sequences at all, not the ones parsed before the break.
        EXPECT_TRUE(read.sequences.empty());
    }
    // A count beyond the records, a text length beyond the block.
    auto forged = good;
    // The count claims three records where only two follow, so the reader runs out of bytes.
    forged[1] = 3;
    EXPECT_EQ(ReadSequencesBlock(forged).status, Status::Damaged);
    forged = good;
    // The block ends with the last event's comment, a length byte of 1 followed by "c"; raising
    // the length to 200 asks for 200 bytes where one remains.
    forged[good.size() - 2] = 200; // the length of the last event's comment "c"
    EXPECT_EQ(ReadSequencesBlock(forged).status, Status::Damaged);
    // Bytes after the last record are the block's slack.
    forged = good;
    // Trailing bytes after the last record are ignored, whatever their value.
    forged.resize(good.size() + 100, 0xCD);
    EXPECT_EQ(ReadSequencesBlock(forged).sequences.size(), 2u);

    // Tag 1 marks an events block, tag 2 is unknown, and tag 0 with a count of 0 is a valid empty
    // sequences block.
    const std::vector<std::uint8_t> events{1, 0}, strings{2, 0}, empty{0, 0};
    EXPECT_EQ(ReadSequencesBlock(events).status, Status::EventsBlock);
    EXPECT_EQ(ReadSequencesBlock(strings).status, Status::UnknownTag);
    const auto none = ReadSequencesBlock(empty);
    EXPECT_EQ(none.status, Status::Ok);
    EXPECT_TRUE(none.sequences.empty());
}

TEST(SequencesBlock, WhatFitsAndWhatWouldBeCut) {
    std::vector<std::unique_ptr<CSeq>> owned;
    std::vector<const CSeq*> seqs;
    // 256 sequences overflow the one-byte count, and 255 fit after the pop below.
    for (int i = 0; i < 256; ++i) {
        owned.push_back(MakeSequence("S", 0));
        seqs.push_back(owned.back().get());
    }
    EXPECT_FALSE(clipboard::SequencesFitBlock(seqs));
    seqs.pop_back();
    EXPECT_TRUE(clipboard::SequencesFitBlock(seqs));
    auto big = MakeSequence("Big", 0);
    // 65536 events overflow the two-byte event count, and 65535 fit after the pop below.
    for (int i = 0; i < 65536; ++i)
        big->m_poEventList.push_back(std::make_unique<CEvnt>());
    const CSeq* bigOne[] = {big.get()};
    EXPECT_FALSE(clipboard::SequencesFitBlock(bigOne));
    big->m_poEventList.pop_back();
    EXPECT_TRUE(clipboard::SequencesFitBlock(bigOne));

    auto seq = MakeSequence("A", 2);
    const CSeq* one[] = {seq.get()};
    EXPECT_FALSE(clipboard::SequencesBlockCutsText(one));
    // A 256-byte trigger value exceeds the one-byte text length, so writing would cut it; the
    // second check shows event texts are examined too.
    seq->m_aTriggers[2].m_strValue = std::string(256, 'v');
    EXPECT_TRUE(clipboard::SequencesBlockCutsText(one));
    seq->m_aTriggers[2].m_strValue.clear();
    seq->m_poEventList[1]->m_strData4 = std::string(256, 'x');
    EXPECT_TRUE(clipboard::SequencesBlockCutsText(one));
}

} // namespace
