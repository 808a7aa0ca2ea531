// The script archive: the packed source behind its header, stored in the emulated controller
// after a download and retrieved from it into a new script document.
#include "link/script_archive.h"

#include "link/comm_dialog.h"
#include "link/controller_protocol.h"
#include "link/log_format.h"
#include "link/vl_doc_link.h"
#include "tests/compiler/compile_fixture.h"
#include "tests/link/link_fixtures.h"
#include "tests/support/fast_waits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using compile_testing::ReadBinary;
using compile_testing::RecordingCompileView;
using showlink::kArchiveHeaderSize;
using testing_support::EmulatorOptions;

// Builds `n` characters, each picked from `alphabet` by a Mersenne Twister seeded with `seed`, so
// the same seed always gives the same text and a failing case repeats exactly. The alphabet must
// not be empty, since the index is taken modulo its size.
std::string RandomText(std::size_t n, unsigned seed, std::string_view alphabet) {
    std::mt19937 rng(seed);
    std::string text(n, ' ');
    for (char& c : text) {
        c = alphabet[rng() % alphabet.size()];
    }
    return text;
}

// The 62 letters and digits used for random filler. Long runs of this text pack poorly, so it is
// the source for texts meant to overflow the pack capacity.
constexpr std::string_view kAlphanumeric =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Header and packed bytes of `text`, as the controller keeps them.
std::vector<std::uint8_t> ArchiveOf(std::string_view text, const std::string& scriptName,
                                    int checksumError = 0) {
    // Packs first because the header is computed from the packed bytes: their sum, their length
    // and the padded name.
    auto packed = showlink::PackArchiveText(text);
    EXPECT_TRUE(packed.has_value());
    auto header = showlink::MakeArchiveHeader(*packed, scriptName);
    // Shifts only the low checksum byte, wrapping at 256; 0 leaves a valid archive, and 1 turns a
    // stored low byte of 0x92 into 0x93, so retrieval sees a mismatch.
    header[0] = static_cast<std::uint8_t>(header[0] + checksumError);
    // The header comes first and the packed bytes follow it. ReadArchiveHeader reads from offset
    // 0, and the packed stream starts at kArchiveHeaderSize.
    std::vector<std::uint8_t> archive(header.begin(), header.end());
    archive.insert(archive.end(), packed->begin(), packed->end());
    return archive;
}

TEST(ScriptArchiveFormat, HeaderCarriesSumLengthAndPaddedName) {
    const std::vector<std::uint8_t> packed{0xB0, 0xD8, 0xAC, 0x60, 0xFF, 0xFF};
    const auto header = showlink::MakeArchiveHeader(packed, "SHOW");
    // Worked sum: 0xB0+0xD8+0xAC+0x60+0xFF+0xFF = 1170 = 0x0492, so byte 0 must be 0x92 and byte 1
    // must be 0x04 (little-endian).
    const unsigned sum = 0xB0 + 0xD8 + 0xAC + 0x60 + 0xFF + 0xFF;
    EXPECT_EQ(header[0], sum & 0xFF);
    EXPECT_EQ(header[1], sum >> 8);
    // Bytes 2 and 3 hold the packed length, low byte first: 6 is stored as 6, 0.
    EXPECT_EQ(header[2], 6);
    EXPECT_EQ(header[3], 0);
    EXPECT_EQ(header[4], 0x10);
    EXPECT_EQ(header[5], 0x00);
    // Byte 6 is the name length, and it reads 64 even though "SHOW.KSF" has 8 characters. The name
    // field is a fixed 64 bytes from byte 7, ".KSF" is added to the given name, and the rest is
    // filled with zeros.
    EXPECT_EQ(header[6], 64);
    EXPECT_EQ(std::string(header.begin() + 7, header.begin() + 15), "SHOW.KSF");
    EXPECT_TRUE(std::all_of(header.begin() + 15, header.end(), [](auto b) { return b == 0; }));

    // Reading the header back joins bytes 0 and 1 into the full 16-bit sum 0x0492, not just its
    // low byte.
    const auto back = showlink::ReadArchiveHeader(header.data());
    EXPECT_EQ(back.checksum, sum);
    EXPECT_EQ(back.compressedLength, 6);
    EXPECT_EQ(back.name, "SHOW.KSF");

    // A long name is cut at 64 bytes; byte 6 stays 64.
    const auto longHeader = showlink::MakeArchiveHeader(packed, std::string(70, 'N'));
    // A 70-character name is stored as its first 64 characters only. No ".KSF" survives the cut,
    // and the length byte does not grow past the field.
    EXPECT_EQ(longHeader[6], 64);
    EXPECT_EQ(showlink::ReadArchiveHeader(longHeader.data()).name, std::string(64, 'N'));

    // The name is read over the stored name length only, without its zero bytes.
    auto odd = header;
    // With length 3 the reader takes bytes 7 to 9, "S", "H", "O". Byte 8 is then zeroed, and zero
    // bytes are dropped rather than ending the name, so the result is "SO".
    odd[6] = 3;
    odd[8] = 0;
    EXPECT_EQ(showlink::ReadArchiveHeader(odd.data()).name, "SO");
    // A stored length of 200 is capped at the field's 64 bytes. That covers "S\0OW.KSF" and the
    // zero padding, and with the zeros removed the name is "SOW.KSF".
    odd[6] = 200; // more than the field: the field's 64 bytes
    EXPECT_EQ(showlink::ReadArchiveHeader(odd.data()).name, "SOW.KSF");
}

TEST(ScriptArchiveFormat, PackedTextsExpandToThemselves) {
    std::string script;
    // Appends numbered sequence blocks until the script passes 70000 bytes, which is larger than
    // the pack capacity itself. It relies on the repeated structure packing well below that
    // capacity.
    for (int s = 1; script.size() < 70000; ++s) {
        script += "[Sequence" + std::to_string(s) + "]\r\nName=Scene " + std::to_string(s) +
                  "\r\nEvent=00:0" + std::to_string(s % 10) + ".00,On,Output" +
                  std::to_string(s % 16 + 1) + ",,,,cue\r\n";
    }
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"tiny", "K"},
        {"repetitive", std::string(40000, 'a') + std::string(3000, 'b')},
        {"random", RandomText(20000, 7, kAlphanumeric)},
        {"random bytes", RandomText(5000, 9, std::string_view("\0\x01\xFF\x7F\r\n", 6))},
        {"large script", script},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto packed = showlink::PackArchiveText(c.text);
        ASSERT_TRUE(packed.has_value());
        // Every case, the 70000-byte script included, must pack below kArchivePackCapacity,
        // otherwise it could not be stored at all.
        EXPECT_LT(packed->size(), showlink::kArchivePackCapacity);
        const auto archive = ArchiveOf(c.text, "SHOW");
        const auto header = showlink::ReadArchiveHeader(archive.data());
        // The stored length must account for every byte after the header, with no padding or
        // trailing data.
        ASSERT_EQ(header.compressedLength, archive.size() - kArchiveHeaderSize);
        // The header's sum must match ArchiveChecksum computed over exactly the packed bytes.
        // Retrieval uses this match to accept an archive.
        EXPECT_EQ(header.checksum, showlink::ArchiveChecksum(archive.data() + kArchiveHeaderSize,
                                                             header.compressedLength));
        // Expansion must give back the exact original, including the empty text and the single
        // character.
        const auto text = showlink::ExpandArchiveText(archive.data() + kArchiveHeaderSize,
                                                      header.compressedLength);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, c.text);
    }
}

TEST(ScriptArchiveFormat, OverflowsOnEitherSideAreRefused) {
    // Text that does not pack below 65000 bytes cannot be archived at all.
    EXPECT_FALSE(showlink::PackArchiveText(RandomText(70000, 3, kAlphanumeric)).has_value());
    // A stream that would expand past the 500000-byte buffer is refused, not cut.
    const auto packed = showlink::PackArchiveText(std::string(600000, 'a'));
    ASSERT_TRUE(packed.has_value());
    EXPECT_FALSE(showlink::ExpandArchiveText(packed->data(), packed->size()).has_value());
    // The boundary is inclusive: text of exactly kArchiveExpandCapacity bytes expands in full.
    const auto fits = showlink::PackArchiveText(std::string(showlink::kArchiveExpandCapacity, 'a'));
    ASSERT_TRUE(fits.has_value());
    EXPECT_EQ(showlink::ExpandArchiveText(fits->data(), fits->size())->size(),
              showlink::kArchiveExpandCapacity);
}

// Stored names come from the controller. Each case shows how the name is reduced to a bare file
// name: directories are stripped for both separators and drive prefixes, control characters are
// removed, spaces are kept, and "Archive.KSF" is used when nothing usable remains (empty, a
// trailing separator, "..", or only control characters).
TEST(ScriptArchiveFormat, StoredNamesBecomePlainFileNames) {
    const struct {
        std::string stored;
        std::string plain;
    } cases[] = {
        {"SHOW.KSF", "SHOW.KSF"},
        {"../../etc/passwd", "passwd"},
        {"C:\\Shows\\Harbour.KSF", "Harbour.KSF"},
        {"D:Harbour.KSF", "Harbour.KSF"},
        {"Ha\x01rb\nour\x7F.KSF", "Harbour.KSF"},
        {"", "Archive.KSF"},
        {"shows/", "Archive.KSF"},
        {"..", "Archive.KSF"},
        {"\x02\x03", "Archive.KSF"},
        {"My Show.KSF", "My Show.KSF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(showlink::PlainArchiveFileName(c.stored), c.plain) << c.stored;
    }
}

// A script document with a compile view and the emulated controller on COM1; the archive store
// is plugged into the download.
class ScriptArchive : public compile_testing::CompileTest {
protected:
    // Time-outs and pauses run faster, by the tree's factor (declared first: it outlives the
    // peers).
    platform::FastWaits fastWaits_{testing_support::kFastWaitFactor};

    // Unit address 5 is the unit the store requests must target, which the tests check through
    // request.unit. Port counting goes through CountComPorts so the emulated port is seen.
    // Documents made after this point are created in upload-from-unit mode, which RetrieveArchive
    // requires.
    void SetUp() override {
        CompileTest::SetUp();
        link.settings.serialTimeout = 1000;
        link.settings.serialDelay = 0;
        link.settings.serialBandwidth = 256;
        link.settings.noCompilerPopups = false;
        doc_->m_wAddress = 5;
        app_.App().entries.countComPorts = [] { return CountComPorts(); };
        app_.App().m_wNewDocMode = CVLApp::kNewUploadFromUnit;
    }
    // Detaches the view before the retrieved document is destroyed, and does both before the base
    // teardown, so the document never outlives the fixture's other parts with a view still
    // attached.
    void TearDown() override {
        if (retrieved_) {
            retrieved_->RemoveView(&retrievedView_);
            retrieved_.reset();
        }
        CompileTest::TearDown();
    }

    // `sequences` sequences of `events` events, with resource names and a data string.
    void BuildScript(int sequences, int events, const std::string& comment = "from the desk") {
        // Output 0 is named "Fountain" so that events can refer to it by that name. A single data
        // string is added so the round trip covers the data-string list too.
        doc_->m_pProduct->m_Outputs[0].m_strName = "Fountain";
        doc_->m_pProduct->m_Outputs[0].m_strComment = "north basin";
        doc_->m_poDataStrList.push_back(std::make_unique<CDataStr>("Hello", "\"Hi\"", "greet"));
        for (int s = 1; s <= sequences; ++s) {
            CSeq& seq = AddSequence("Scene_" + std::to_string(s));
            for (int e = 0; e < events; ++e) {
                char time[16];
                // The time is minutes, seconds and hundredths, taken from e/60, e%60 and s%30. For
                // example, s = 3 and e = 75 give "01:15.03".
                std::snprintf(time, sizeof time, "%02d:%02d.%02d", e / 60, e % 60, s % 30);
                // Odd events are "On" and even events are "Off". Events whose index is a multiple
                // of 3 use "Output2"; all others use the named "Fountain".
                CEvnt& event =
                    AddEvent(seq, time, e % 2 ? "On" : "Off", e % 3 ? "Fountain" : "Output2");
                // Every fifth event gets the comment and every seventh gets a label such as
                // "Cue14". Event 0 gets both.
                event.m_strComment = e % 5 ? std::string() : comment;
                event.m_strLabel = e % 7 ? std::string() : "Cue" + std::to_string(e);
            }
        }
    }

    // The script's source text as saving writes it.
    std::string SourceText(CVLDoc& doc) {
        // Writes all sequences, 1 through the last, into the document's file buffer. The text is
        // copied out before FreeFileBuffer releases it, and the release is what lets the tests
        // expect FileBufferSize() to be 0 afterwards.
        EXPECT_TRUE(doc.WriteScriptToBuffer(CVLDoc::kWriteAll, 1,
                                            static_cast<int>(doc.m_poSeqList.size())));
        std::string text(doc.WrittenText());
        doc.FreeFileBuffer();
        return text;
    }

    // A new document as "Upload Script from Unit" makes it, with its compile view.
    CVLDoc& NewUploadDocument() {
        // Assigning here destroys any earlier retrieved document. For that reason TearDown and the
        // failure loop detach retrievedView_ from the old document first.
        retrieved_ = std::make_unique<CVLDoc>(app_.App());
        EXPECT_TRUE(retrieved_->OnNewDocument());
        retrieved_->AddView(&retrievedView_);
        return *retrieved_;
    }

    // Retrieves into a new upload document, accepting the communication dialog.
    bool Retrieve() {
        CVLDoc& doc = NewUploadDocument();
        // The handler is queued before RetrieveArchive runs because the dialog is shown during
        // that call. It checks that this is the retrieval variant with its prompt, and returning
        // true accepts the dialog.
        ui_.QueueDialog([](platform::DialogRequest& r) {
            auto& dialog = dynamic_cast<CommDialogRequest&>(r);
            EXPECT_TRUE(dialog.m_bRetrieve);
            EXPECT_EQ(dialog.m_strMessage, "Please select method of retrieval");
            return true;
        });
        return showlink::RetrieveArchive(doc);
    }

    // A link opened and addressed as the download leaves it for the store.
    static std::unique_ptr<CSerialLink> OpenLink() {
        // Uses 9-bit framing, the all-units address and unit 5, the same state the download
        // leaves, so the store can be driven without a download.
        auto serial = std::make_unique<CSerialLink>();
        EXPECT_EQ(serial->Open(ComPortIndex(0), Framing::NineBit, kControllerBaud), "");
        serial->SetAddress(showlink::kAddressAll);
        serial->SetUnit(5);
        return serial;
    }
    // The temporary link lives until the end of this full expression, so it stays open through the
    // whole store and closes afterwards.
    bool StoreOverOpenLink() { return showlink::StoreArchive(*doc_, *OpenLink()); }

    bool BoxShown(const std::string& text) const {
        // A match needs the whole box text, not part of it.
        const auto texts = ui_.Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // Matches on the first byte of each request, which is the command; empty messages are skipped.
    static bool Sent(const link_tests::EmulatedPort& port, std::uint8_t command) {
        for (const auto& request : port.emulator.Requests()) {
            if (!request.message.empty() && request.message[0] == command)
                return true;
        }
        return false;
    }

    // Built from the app's download settings and batch flag. The tests set link.settings and
    // link.commandLine through it before compiling.
    link_tests::AppLink link{app_.App().m_Download, app_.App().m_bBatch};
    RecordingCompileView retrievedView_;
    std::unique_ptr<CVLDoc> retrieved_;
};

TEST_F(ScriptArchive, DownloadedScriptComesBackWholeIntoANewDocument) {
    link_tests::EmulatedPort port;
    ASSERT_TRUE(port.started);
    link.settings.verbose = true;
    link.commandLine = true;
    // 28 sequences of 50 events each, 1400 events in all, are enough to push the source past 60000
    // bytes.
    BuildScript(28, 50);
    const std::string original = SourceText(*doc_);
    ASSERT_GT(original.size(), 60000u); // larger than the old file buffers held

    // The answers are used in order: Ok closes the download-success box, and Yes accepts the offer
    // to compress and store.
    ui_.QueueAnswer(platform::MsgResult::Ok);  // download successful
    ui_.QueueAnswer(platform::MsgResult::Yes); // store the archive
    Compile();
    ASSERT_EQ(doc_->m_nCompiledOK, 1);
    ASSERT_TRUE(BoxShown("Download Successful!\n\nDo you want to compress and store Show1.KSF as "
                         "well?"));
    ASSERT_NE(view_.Find("Show1.KSF successfully archived!"), nullptr);
    EXPECT_TRUE(BoxShown("Archive Successfully Stored!  Don't forget to save backup copies of "
                         "your KSF and unique, user created PCL files!!!"));
    const auto* storing = view_.Find("Storing Archive in Show Control Unit...");
    ASSERT_NE(storing, nullptr);
    EXPECT_EQ(storing->colour, kColourBlue);
    EXPECT_EQ(view_.Find("  Store Archive request acknowledged")->colour, 0x00C800);

    // The controller holds the header and the packed source, announced by its total.
    const auto archive = port.emulator.StoredArchive();
    ASSERT_GT(archive.size(), kArchiveHeaderSize);
    const auto header = showlink::ReadArchiveHeader(archive.data());
    EXPECT_EQ(header.name, "Show1.KSF");
    EXPECT_EQ(header.compressedLength, archive.size() - kArchiveHeaderSize);
    EXPECT_NE(view_.Find(showlink::Format("  Compressed Archive size is %zu", archive.size())),
              nullptr);
    EXPECT_NE(view_.Find(showlink::Format("  Checksum to store is %4.4X", header.checksum)),
              nullptr);
    // Bytes 1 and 2 of the store request announce the total, header included, low byte first. A
    // total of 0x1234, for example, is sent as 0x34, 0x12.
    bool requested = false;
    for (const auto& request : port.emulator.Requests()) {
        if (request.message[0] == showlink::kCmdStoreArchive) {
            requested = true;
            EXPECT_EQ(request.unit, 5);
            EXPECT_EQ(request.message[1] | (request.message[2] << 8), archive.size());
        }
    }
    EXPECT_TRUE(requested);

    // Saved as the file was, before and after.
    ASSERT_TRUE(doc_->OnSaveDocument((folder_.Path() / "Show1.ksf").string()));
    const std::string file = ReadBinary(folder_.Path() / "Show1.ksf");
    EXPECT_EQ(file, original);

    // Clearing the UI record means BoxShown only sees the boxes shown during retrieval.
    ui_.Clear();
    ASSERT_TRUE(Retrieve());
    CVLDoc& back = *retrieved_;
    // The title and path are taken from the name stored in the header, and the new document starts
    // out unmodified.
    EXPECT_EQ(back.GetTitle(), "Show1.KSF");
    EXPECT_EQ(back.GetPathName(), "Show1.KSF");
    EXPECT_FALSE(back.IsModified());
    EXPECT_TRUE(back.AddToRecentFiles());
    EXPECT_TRUE(BoxShown("Retrieval Successful"));
    EXPECT_EQ(retrievedView_.lines.front().text, "Ready to Retrieve Archive...");
    EXPECT_NE(retrievedView_.Find("  The Stored File Name is Show1.KSF"), nullptr);
    EXPECT_EQ(retrievedView_.Find("Archive successfully Retrieved")->colour, 0x00C800);
    // The test expects every read-archive request to go to unit 0, not to the document's unit 5.
    for (const auto& request : port.emulator.Requests()) {
        if (request.message[0] == showlink::kCmdReadArchive) {
            EXPECT_EQ(request.unit, 0);
        }
    }

    // The same model...
    ASSERT_EQ(back.m_poSeqList.size(), doc_->m_poSeqList.size());
    // Compares the model field by field, so a mismatch points to the exact sequence and event.
    for (std::size_t s = 0; s < back.m_poSeqList.size(); ++s) {
        const CSeq& a = *doc_->m_poSeqList[s];
        const CSeq& b = *back.m_poSeqList[s];
        EXPECT_EQ(b.m_strName, a.m_strName);
        ASSERT_EQ(b.m_poEventList.size(), a.m_poEventList.size());
        for (std::size_t e = 0; e < a.m_poEventList.size(); ++e) {
            EXPECT_EQ(b.m_poEventList[e]->m_strTime, a.m_poEventList[e]->m_strTime);
            EXPECT_EQ(b.m_poEventList[e]->m_strEvent, a.m_poEventList[e]->m_strEvent);
            EXPECT_EQ(b.m_poEventList[e]->m_strData1, a.m_poEventList[e]->m_strData1);
            EXPECT_EQ(b.m_poEventList[e]->m_strLabel, a.m_poEventList[e]->m_strLabel);
            EXPECT_EQ(b.m_poEventList[e]->m_strComment, a.m_poEventList[e]->m_strComment);
        }
    }
    EXPECT_EQ(back.m_pProduct->m_strName, doc_->m_pProduct->m_strName);
    EXPECT_EQ(back.m_pProduct->m_Outputs[0].m_strName, "Fountain");
    ASSERT_EQ(back.m_poDataStrList.size(), 1u);
    EXPECT_EQ(back.m_poDataStrList[0]->m_strData, "\"Hi\"");
    EXPECT_EQ(back.m_wAddress, 5);
    // ...and the same file.
    const auto copy = folder_.Path() / "copy.ksf";
    // Saving the retrieved document must reproduce the original file byte for byte.
    ASSERT_TRUE(back.OnSaveDocument(copy.string()));
    EXPECT_EQ(ReadBinary(copy), file);
}

TEST_F(ScriptArchive, NoArchiveOfferSkipsTheQuestion) {
    link_tests::EmulatedPort port;
    ASSERT_TRUE(port.started);
    link.commandLine = true;
    // With the offer turned off, the download ends without the question, without a store request,
    // and with nothing stored.
    link.settings.noArchiveOffer = true;
    BuildScript(1, 4);
    Compile();
    ASSERT_NE(view_.Find("Show1.DAT successfully downloaded!"), nullptr);
    for (const auto& box : ui_.Texts()) {
        EXPECT_EQ(box.find("compress and store"), std::string::npos);
    }
    EXPECT_FALSE(Sent(port, showlink::kCmdStoreArchive));
    EXPECT_TRUE(port.emulator.StoredArchive().empty());
}

TEST_F(ScriptArchive, StoreChecksRoomAndFirmwareBeforeAsking) {
    link_tests::EmulatedPort port;
    ASSERT_TRUE(port.started);
    BuildScript(2, 10);
    const auto packed = showlink::PackArchiveText(SourceText(*doc_));
    ASSERT_TRUE(packed.has_value());
    // The room needed is the image plus the header plus the packed bytes. With the image at 1000
    // and a total of 900, for example, 1899 bytes are refused and 1900 are accepted.
    const auto total = static_cast<std::int32_t>(packed->size() + kArchiveHeaderSize);
    doc_->m_wImageLength = 1000;
    doc_->m_dUnitVersion = 5.61;
    const char* noRoom =
        "There is not enough room for the Archive. Script could not be archived successfully!";

    // One link serves all three attempts, so a refusal must not leave it unusable.
    const auto serial = OpenLink();

    // One byte short: refused before any request.
    doc_->m_nUnitEepromSize = 1000 + total - 1;
    EXPECT_FALSE(showlink::StoreArchive(*doc_, *serial));
    ASSERT_NE(view_.Find(noRoom), nullptr);
    EXPECT_EQ(view_.Find(noRoom)->colour, kColourRed);
    EXPECT_TRUE(BoxShown(
        "There is not enough room for the Archive.\n\nScript could not be archived successfully!"));
    EXPECT_FALSE(Sent(port, showlink::kCmdStoreArchive));

    // Old firmware: refused before any request too.
    doc_->m_nUnitEepromSize = 1000 + total;
    doc_->m_dUnitVersion = 5.60;
    view_.lines.clear();
    EXPECT_FALSE(showlink::StoreArchive(*doc_, *serial));
    // The version is printed with six decimals, so 5.60 appears as "5.600000" while the required
    // revision appears as written, "5.61".
    const std::string old = "This Show Controller has firmware revision 5.600000, and the required "
                            "firmware revision is 5.61 or higher\n\nThe Script could not be "
                            "archived successfully!";
    ASSERT_NE(view_.Find(old), nullptr);
    EXPECT_EQ(view_.Find(old)->colour, kColourRed);
    EXPECT_TRUE(BoxShown(old));
    EXPECT_FALSE(Sent(port, showlink::kCmdStoreArchive));

    // Exactly enough room is enough.
    doc_->m_dUnitVersion = 5.61;
    EXPECT_TRUE(showlink::StoreArchive(*doc_, *serial));
    EXPECT_EQ(port.emulator.StoredArchive().size(), static_cast<std::size_t>(total));
}

TEST_F(ScriptArchive, TextThatWillNotPackIsNeverSent) {
    link_tests::EmulatedPort port;
    ASSERT_TRUE(port.started);
    BuildScript(1, 0);
    CSeq& seq = *doc_->m_poSeqList[0];
    // 100 comments of 700 random characters put 70000 random characters into the source, the same
    // amount that fails to pack in the overflow test.
    for (int e = 0; e < 100; ++e) {
        AddEvent(seq, "00:00.00", "Nop").m_strComment = RandomText(700, e, kAlphanumeric);
    }
    doc_->m_dUnitVersion = 5.80;
    doc_->m_nUnitEepromSize = 1 << 20;
    EXPECT_FALSE(StoreOverOpenLink());
    const auto* failed = view_.Find("Script could not be archived successfully!");
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->colour, kColourRed);
    EXPECT_EQ(view_.Find("Compression complete."), nullptr);
    EXPECT_TRUE(BoxShown("Script could not be archived successfully!"));
    // A failed pack stops before any request is sent and still releases the document's file
    // buffer.
    EXPECT_TRUE(port.emulator.Requests().empty());
    EXPECT_EQ(doc_->FileBufferSize(), 0u);
}

TEST_F(ScriptArchive, ControllerRefusalsKeepItsArchive) {
    const struct {
        const char* what;
        EmulatorOptions options;
        const char* line;
        const char* box;
    } cases[] = {
        {"refused request",
         [] {
             EmulatorOptions o;
             o.nakRequest = true;
             return o;
         }(),
         "Error: Store Archive request denied by Show Control Unit", nullptr},
        {"no room beside the stored image",
         [] {
             EmulatorOptions o;
             // Leaves only 100 bytes beside the stored image, so the controller denies the request
             // even though the document's own check against 65536 bytes passed.
             o.image.assign(65536 - 100, 0x11);
             return o;
         }(),
         "Error: Store Archive request denied by Show Control Unit", nullptr},
        {"odd request answer",
         [] {
             EmulatorOptions o;
             o.requestAnswer = 0x11;
             return o;
         }(),
         "Error: Store Archive received unknown response from Show Control Unit", nullptr},
        {"refused stream",
         [] {
             EmulatorOptions o;
             o.nakCompletion = true;
             return o;
         }(),
         "Error: Store Archive Failed, NACKed by Show Control Unit!",
         "Store Archive Failed, NACKed by Show Control Unit!"},
        {"odd completion",
         [] {
             EmulatorOptions o;
             o.completionAnswer = 0x12;
             return o;
         }(),
         "Error: Store Archive Failed, Unknown Response from Show Control Unit!",
         "Store Archive Failed, Unknown Response from Show Control Unit!"},
    };
    BuildScript(1, 3);
    doc_->m_dUnitVersion = 5.80;
    doc_->m_nUnitEepromSize = 65536;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EmulatorOptions options = c.options;
        // A preloaded three-byte archive must still be there after every failure, so a failed
        // store never replaces what the controller already holds.
        options.archive = {1, 2, 3};
        link_tests::EmulatedPort port(options);
        ASSERT_TRUE(port.started);
        view_.lines.clear();
        ui_.Clear();
        EXPECT_FALSE(StoreOverOpenLink());
        const auto* line = view_.Find(c.line);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->colour, kColourRed);
        if (c.box) {
            EXPECT_TRUE(BoxShown(c.box));
        }
        EXPECT_EQ(port.emulator.StoredArchive(), (std::vector<std::uint8_t>{1, 2, 3}));
    }
}

TEST_F(ScriptArchive, RetrievalFailuresLeaveTheNewDocumentUnfilled) {
    // Builds the script in the main document once and keeps its text, so every case archives the
    // same source.
    const std::string script = [this] {
        BuildScript(1, 3);
        return SourceText(*doc_);
    }();
    // A checksumError of 0 gives a valid archive and 1 gives one with a bad sum.
    auto archive = [&](int checksumError) { return ArchiveOf(script, "SHOW", checksumError); };
    const struct {
        const char* what;
        EmulatorOptions options;
        std::string line;
        std::string box;
        bool sizeRequested;
    } cases[] = {
        {"no archive",
         {},
         "No Archive stored in this Show Controller!",
         "No Archive stored in this Show Controller!",
         true},
        {"bad checksum",
         [&] {
             EmulatorOptions o;
             o.archive = archive(1);
             return o;
         }(),
         "This file IS NOT a valid Archive file!", "Retrieval Failed", true},
        {"old firmware",
         [&] {
             EmulatorOptions o;
             o.firmwareLine = "Ver 5.60";
             o.archive = archive(0);
             return o;
         }(),
         "Show Controller firmware revision is 5.600000, but 5.61 or higher is required to "
         "archive.",
         "Show Controller firmware revision is 5.600000, but 5.61 or higher is required to "
         "archive.",
         false},
        {"expands past its buffer",
         [&] {
             EmulatorOptions o;
             // 600000 repeated bytes pack to less than 64 KiB but expand beyond the expand buffer,
             // so retrieval gets past the checksum and fails only when unpacking.
             const auto huge = ArchiveOf(std::string(600000, 'a'), "SHOW");
             EXPECT_LT(huge.size(), 65536u);
             o.archive = huge;
             return o;
         }(),
         "The Script could not be removed from the Archive!",
         "The Script could not be removed from the Archive!", true},
        {"not a script",
         [&] {
             EmulatorOptions o;
             // "hello" unpacks correctly, but it is not script source, so the failure comes from
             // reading the text back.
             o.archive = ArchiveOf("hello", "SHOW");
             return o;
         }(),
         "The Script could not be removed from the Archive!",
         "The Script could not be removed from the Archive!", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        link_tests::EmulatedPort port(c.options);
        ASSERT_TRUE(port.started);
        ui_.Clear();
        // Detaches the view from the previous case's document before Retrieve replaces it.
        if (retrieved_) {
            retrieved_->RemoveView(&retrievedView_);
        }
        EXPECT_FALSE(Retrieve());
        const auto* line = retrievedView_.Find(c.line);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->colour, kColourRed);
        EXPECT_TRUE(BoxShown(c.box));
        EXPECT_FALSE(BoxShown("Retrieval Successful"));
        EXPECT_EQ(Sent(port, showlink::kCmdMemorySize), c.sizeRequested);
        // Minimal messages: no size lines.
        for (const auto& text : retrievedView_.Texts()) {
            EXPECT_EQ(text.find("size"), std::string::npos) << text;
        }
        // Still the default script of a new document, untitled.
        ASSERT_EQ(retrieved_->m_poSeqList.size(), 1u);
        EXPECT_EQ(retrieved_->m_poSeqList[0]->m_strName, "Default");
        EXPECT_EQ(retrieved_->GetPathName(), "");
        EXPECT_EQ(retrieved_->FileBufferSize(), 0u);
    }
}

TEST_F(ScriptArchive, RetrievedNameIsReducedToAPlainFileName) {
    BuildScript(1, 2);
    EmulatorOptions options;
    // The stored name becomes "../../tmp/ev\x01il.KSF" once the header adds ".KSF". Stripping the
    // directories and the control character leaves "evil.KSF".
    options.archive = ArchiveOf(SourceText(*doc_), "../../tmp/ev\x01il");
    link_tests::EmulatedPort port(options);
    ASSERT_TRUE(port.started);
    ASSERT_TRUE(Retrieve());
    EXPECT_EQ(retrieved_->GetPathName(), "evil.KSF");
    EXPECT_EQ(retrieved_->GetTitle(), "evil.KSF");
    ASSERT_EQ(retrieved_->m_poSeqList.size(), 1u);
    EXPECT_EQ(retrieved_->m_poSeqList[0]->m_strName, "Scene_1");
}

TEST_F(ScriptArchive, RetrievalOnlyFillsUploadDocumentsAndCancelEndsIt) {
    // An ordinary, non-upload document is refused with false before anything is logged.
    EXPECT_FALSE(showlink::RetrieveArchive(*doc_)); // an ordinary script
    EXPECT_TRUE(view_.lines.empty());

    CVLDoc& doc = NewUploadDocument();
    // No dialog answer is queued here, so the communication dialog is cancelled and
    // RetrieveArchive returns true. Only the ready line is logged, and exactly one dialog,
    // "CCfgCommDlg", is shown.
    EXPECT_TRUE(showlink::RetrieveArchive(doc)); // the dialog is cancelled
    EXPECT_EQ(retrievedView_.Texts(), std::vector<std::string>{"Ready to Retrieve Archive..."});
    EXPECT_EQ(ui_.dialogNames, std::vector<std::string>{"CCfgCommDlg"});
}

} // namespace
