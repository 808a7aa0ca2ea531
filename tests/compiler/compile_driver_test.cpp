// The compile driver's run: outcome lines and boxes, the image file, aborts and the hand-off
// to the download.
#include "compile_fixture.h"

#include "compiler/popup_request.h"

namespace compile_testing {
namespace {

namespace fs = std::filesystem;

class DriverTest : public CompileTest {
protected:
    void SetUp() override {
        CompileTest::SetUp();
        CSeq& main = AddSequence("Main");
        AddEvent(main, "00:00.00", "Nop");
        AddEvent(main, "00:01.00", "On", "Output1");
    }
    // Changes mark their sequence for compiling, as the editors do.
    void BreakScript() {
        // "1.2.3" is not a valid event time (the parts test counts exactly one error for it), so
        // after this call the script compiles with one error and no warnings.
        doc_->m_poSeqList[0]->m_poEventList[0]->m_strTime = "1.2.3";
        // The summary line's count of one error in the tests below relies on this flag, which puts
        // the sequence up for compiling again like any edit would.
        doc_->m_poSeqList[0]->m_nNeedsCompile = 1;
    }
    // Marking the first event skipped with "REM" is what gives the one warning the warnings test
    // expects; unlike BreakScript, it does not flag the sequence for compiling.
    void WarnScript() { doc_->m_poSeqList[0]->m_poEventList[0]->m_strSkip = "REM"; }
    // Gives an empty string when nothing was posted, so a comparison fails plainly instead of
    // calling back() on an empty vector.
    std::string LastText() const { return view_.lines.empty() ? "" : view_.lines.back().text; }
};

TEST_F(DriverTest, ErrorsLeaveTheImageFileUntouchedButFillTheDocument) {
    WriteBinary(ImageFile(), "old image");
    BreakScript();
    // Popups are switched on so that the result box reaches ui_ and can be checked at the end.
    app_.App().m_bNoCompilerPopups = false;
    Compile();

    EXPECT_EQ(ReadBinary(ImageFile()), "old image");
    EXPECT_EQ(view_.Find("Writing Show1.DAT"), nullptr);
    EXPECT_EQ(doc_->m_nCompiledOK, 0);
    // The document still holds the checksummed image of this run.
    const std::vector<std::uint8_t> image = DocImage();
    ASSERT_GT(image.size(), 4u);
    EXPECT_EQ(image[2] | (image[3] << 8), static_cast<int>(image.size()) - 2);
    std::uint32_t sum = 0;
    for (std::size_t i = 2; i < image.size(); ++i)
        sum += image[i];
    EXPECT_EQ(image[0] | (image[1] << 8), static_cast<int>(sum & 0xFFFF));

    ASSERT_NE(view_.Find("Show1.ksf compiled with 1 Error(s), 0 Warning(s)"), nullptr);
    // The closing line is the result text with its two sentences joined by two spaces; the box
    // below carries the same text with a line break in their place.
    EXPECT_EQ(LastText(), "Script Compiled with Errors.  Fix the errors and compile again.");
    EXPECT_EQ(view_.lines.back().colour, kColourRed);
    EXPECT_EQ(ui_.Texts(), std::vector<std::string>{
                               "Script Compiled with Errors.\nFix the errors and compile again."});
}

TEST_F(DriverTest, WarningsStillWriteTheImageAndSetCompiledOk) {
    WriteBinary(ImageFile(), "old image");
    WarnScript();
    Compile();
    EXPECT_NE(ReadBinary(ImageFile()), "old image");
    // The file written holds exactly m_wImageLength bytes: the whole image and nothing more.
    EXPECT_EQ(ReadBinary(ImageFile()).size(), doc_->m_wImageLength);
    EXPECT_EQ(doc_->m_nCompiledOK, 1);
    EXPECT_NE(view_.Find("Script Compiled Ok, but with Warnings."), nullptr);
    EXPECT_NE(view_.Find("Show1.ksf compiled with 0 Error(s), 1 Warning(s)"), nullptr);
    // No boxes with the popups switched off.
    EXPECT_TRUE(ui_.boxes.empty());
}

TEST_F(DriverTest, ImageFileGoesBesideTheScriptOrIntoTheCurrentFolder) {
    // The script's folder does not exist, so writing the image beside it has to fail.
    doc_->SetPathName((folder_.Path() / "missing" / "Show1.ksf").string());
    Compile();
    // The folder is what is missing, and the line says so.
    const std::string unwritten =
        "Unable to write " + (folder_.Path() / "missing" / "Show1.DAT").string() + ": " +
        (folder_.Path() / "missing").string() + ": No such file or directory";
    ASSERT_NE(view_.Find(unwritten), nullptr);
    EXPECT_EQ(view_.Find(unwritten)->colour, kColourRed);
    // No error of the script's: the summary says what stood in the image's way, and no
    // download is offered.
    EXPECT_NE(view_.Find("Show1.ksf compiled with 0 Error(s), 0 Warning(s)"), nullptr);
    // The closing line repeats the failure, without its "Unable to write " prefix, inside the
    // parentheses.
    EXPECT_EQ(LastText(), "Script Compiled, but its image could not be written (" +
                              unwritten.substr(std::string("Unable to write ").size()) +
                              "), so it was not downloaded.");
    EXPECT_EQ(view_.lines.back().colour, kColourRed);
    EXPECT_EQ(doc_->m_nCompiledOK, 0);

    // The working directory is saved before the untitled compile and restored before its results
    // are checked, because that compile writes into whatever folder is current.
    const fs::path saved = fs::current_path();
    fs::create_directory(folder_.Path() / "cwd");
    fs::current_path(folder_.Path() / "cwd");
    // A second document on the same application, given a title but never a path, so it has no
    // folder of its own.
    CVLDoc untitled(app_.App());
    ASSERT_TRUE(untitled.InitNewScript("Harnel4"));
    untitled.SetTitle("Untitled.ksf");
    RecordingCompileView untitledView;
    untitled.AddView(&untitledView);
    // The driver is called directly here, since the fixture's Compile works on doc_; the
    // document's own recording view is attached for the run and removed after it.
    compiler::CompileMain(untitled);
    untitled.RemoveView(&untitledView);
    fs::current_path(saved);
    EXPECT_TRUE(fs::exists(folder_.Path() / "cwd" / "Untitled.DAT"));
    // A script never saved has no folder of its own: the line says where its image went.
    EXPECT_NE(untitledView.Find("Writing " + (folder_.Path() / "cwd" / "Untitled.DAT").string()),
              nullptr)
        << testing::PrintToString(untitledView.Texts());
    // No temporary files are left behind.
    int entries = 0;
    // Only Untitled.DAT may remain in the folder, so any temporary file the write used must be
    // gone once the compile ends.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_.Path() / "cwd"))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(DriverTest, ImageNeverReplacesTheScriptItself) {
    // The image of "Show.DAT" is "Show.DAT"; "show.dat" differs only in case.
    for (const std::string script : {"Show.DAT", "show.dat"}) {
        SCOPED_TRACE(script);
        const fs::path path = folder_.Path() / script;
        WriteBinary(path, "[Script]\nthe user's only copy\n");
        doc_->SetPathName(path.string());
        // Reset so that the check below shows this run did not set it.
        doc_->m_nCompiledOK = 0;
        Compile();
        EXPECT_EQ(ReadBinary(path), "[Script]\nthe user's only copy\n");
        const std::string name = path.stem().string();
        const CompileMessage* failure = view_.Find("Unable to write " + name + ".DAT");
        ASSERT_NE(failure, nullptr);
        EXPECT_EQ(failure->colour, kColourRed);
        EXPECT_EQ(view_.Find("Writing " + name + ".DAT"), nullptr);
        EXPECT_EQ(doc_->m_nCompiledOK, 0);
        EXPECT_EQ(LastText(), "Script Compiled, but its image could not be written (" +
                                  path.parent_path().string() + "/" + name +
                                  ".DAT: the image would replace the script), so it was not "
                                  "downloaded.");
        // Removed so that the second name starts without the first script present.
        fs::remove(path);
    }
    // The same file under another name (a link) is refused as well.
    const fs::path script = folder_.Path() / "Linked.ksf";
    WriteBinary(script, "script");
    fs::create_symlink(script, folder_.Path() / "Alias.DAT");
    doc_->SetPathName((folder_.Path() / "Alias.ksf").string());
    // The document's path is Alias.ksf, so the link Alias.DAT is a different file from the script.
    ASSERT_FALSE(compiler::IsScriptFile(*doc_, folder_.Path() / "Alias.DAT"));
    doc_->SetPathName((folder_.Path() / "Alias.DAT").string());
    // With the link itself as the document's path, the file it points at counts as the script, so
    // the check compares the files themselves and not their names.
    EXPECT_TRUE(compiler::IsScriptFile(*doc_, script));
}

TEST_F(DriverTest, AbortDuringTheSequenceLoopKeepsThePreviousImage) {
    AddEvent(AddSequence("Second"), "00:00.00", "Nop");
    // A clean first run over the two sequences gives the image and file that the aborted run must
    // leave alone.
    Compile();
    const std::vector<std::uint8_t> previous = DocImage();
    const std::string previousFile = ReadBinary(ImageFile());

    // Changing the On event's output and flagging the sequence gives the second run new code to
    // build.
    doc_->m_poSeqList[0]->m_poEventList[1]->m_strData1 = "Output2";
    doc_->m_poSeqList[0]->m_nNeedsCompile = 1;
    int runningSeen = -1;
    // The pump callback runs while the sequences compile; on its first call it records the running
    // flag and asks for an abort.
    ui_.onPump = [&](int) {
        runningSeen = doc_->m_nCompileRunning;
        doc_->m_nAbortRequested = 1;
    };
    Compile();

    EXPECT_EQ(runningSeen, 1);
    // ui_.pumps counts across both runs, so three means the second run pumped only once before the
    // abort stopped it.
    EXPECT_EQ(ui_.pumps, 3) << "one sequence ran after the earlier run's two";
    EXPECT_EQ(DocImage(), previous);
    EXPECT_EQ(ReadBinary(ImageFile()), previousFile);
    // Both flags are cleared again once the driver stops.
    EXPECT_EQ(doc_->m_nAbortRequested, 0);
    EXPECT_EQ(doc_->m_nCompileRunning, 0);
    // The sequence loop's heading is still the last line, because no summary is posted after an
    // abort.
    EXPECT_EQ(LastText(), "Compiling Sequences...");
    // The abort popup is the only dialog shown.
    ASSERT_EQ(ui_.dialogNames, std::vector<std::string>{"CPopupDlg"});
}

TEST_F(DriverTest, AbortPopupCarriesTitleMessageAndDelay) {
    app_.App().m_wPopupDelay = 4;
    // A local UI that keeps a copy of any CPopupDlg request before handing it on to the pumping
    // base class.
    struct PopupUi : PumpingUi {
        bool RunDialog(platform::DialogRequest& request) override {
            if (auto* popup = dynamic_cast<CPopupDlg*>(&request))
                shown = *popup;
            return PumpingUi::RunDialog(request);
        }
        CPopupDlg shown;
    } ui;
    ui.onPump = [&](int) { doc_->m_nAbortRequested = 1; };
    Compile();
    EXPECT_EQ(ui.shown.title, "Compile and Download");
    EXPECT_EQ(ui.shown.message, "Compile aborted by user!");
    // The popup's delay is the application's m_wPopupDelay, passed through unchanged.
    EXPECT_EQ(ui.shown.delayTicks, 4);
}

TEST_F(DriverTest, LateNightRemarkPrecedesTheResultText) {
    app_.App().m_bNoCompilerPopups = false;
    // clockTime gives the hour and second that LateNightRemark is asked about; at these values a
    // remark comes before the result text, and the two are separated by a blank line.
    clockTime = {2, 40};
    Compile();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, "This would be working by now if they hadn't lied to you about "
                                 "the serial protocol, right?\n\nScript Compiled Successfully");

    ui_.Clear();
    // At this hour there is no remark, and the box holds only the result text.
    clockTime = {5, 40};
    Compile();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, "Script Compiled Successfully");

    ui_.Clear();
    BreakScript();
    clockTime = {4, 4};
    Compile();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text,
              "Do you have any idea what time it is?\nYou should be sleeping right now!\n\n"
              "Script Compiled with Errors.\nFix the errors and compile again.");
    // The remark goes only into the box; the view's closing line stays the plain result text.
    EXPECT_EQ(LastText(), "Script Compiled with Errors.  Fix the errors and compile again.");
}

TEST(LateNightRemarkTest, OnlyElevenSecondsOfTheSmallHoursHaveOne) {
    int remarks = 0;
    for (int hour = 0; hour < 24; ++hour) {
        for (int second = 0; second < 60; ++second) {
            if (!compiler::LateNightRemark(hour, second).empty())
                ++remarks;
        }
    }
    // 44 of the day's 1440 hour and second pairs have a remark, and the pair (0, 4) is not among
    // them.
    EXPECT_EQ(remarks, 44);
    EXPECT_EQ(compiler::LateNightRemark(1, 58),
              "What the heck are you doing up?  It's not like you have a deadline!\n\n");
    EXPECT_TRUE(compiler::LateNightRemark(0, 4).empty());
}

TEST_F(DriverTest, CleanCompileHandsTheImageToTheDownload) {
    std::string offered;
    int downloads = 0;
    bool agree = true;
    AppServices::Entries& entries = app_.App().entries;
    // One COM port is reported, so the driver goes on to offer the download through
    // chooseCommMethod.
    entries.countComPorts = [] { return 1; };
    // The chooser gets the document and the result text, and its return value decides whether the
    // download goes ahead.
    entries.chooseCommMethod = [&](CVLDoc& doc, const std::string& text) {
        EXPECT_EQ(&doc, doc_.get());
        offered = text;
        return agree;
    };
    entries.downloadCompiledScript = [&](CVLDoc& doc) {
        // The download is only reached once m_nCompiledOK has been set for this run.
        EXPECT_EQ(doc.m_nCompiledOK, 1);
        ++downloads;
        return true;
    };
    Compile();
    EXPECT_EQ(offered, "Script Compiled Successfully");
    EXPECT_EQ(downloads, 1);
    EXPECT_EQ(view_.Find("Script not Downloaded, Communications Offline"), nullptr);

    // When the download is declined, downloadCompiledScript is not called and the closing line
    // turns orange.
    agree = false;
    Compile();
    EXPECT_EQ(downloads, 1);
    EXPECT_EQ(LastText(), "Script Not Downloaded, User Aborted Download.");
    EXPECT_EQ(view_.lines.back().colour, kColourOrange);

    // Errors never reach the download.
    offered.clear();
    BreakScript();
    Compile();
    // A script with errors never gets as far as the chooser.
    EXPECT_TRUE(offered.empty());
}

TEST_F(DriverTest, LinkedResourcesCautionListsEveryOtherOpenScript) {
    // Two other open documents on the same application; the caution lists them both, Lobby.ksf
    // before Stage.ksf, and leaves out the script being compiled.
    CVLDoc other1(app_.App());
    other1.SetTitle("Lobby.ksf");
    CVLDoc other2(app_.App());
    other2.SetTitle("Stage.ksf");
    app_.App().m_bNoCompilerPopups = false;
    // The remote lookups of an event set the flag while the sequences compile.
    ui_.onPump = [](int) { GetCompilerState().linkedResources = true; };
    Compile();
    const std::string caution =
        "Caution!  This Script used resource information from the following Scripts:\n\n"
        "Lobby.ksf\nStage.ksf\n\nThese scripts need to be downloaded to their respective Show "
        "Control Units in order for this Script to work properly.";
    const CompileMessage* line = view_.Find(caution);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->colour, kColourOrange);
    // Two boxes: the caution first, then the result.
    ASSERT_EQ(ui_.boxes.size(), 2u);
    EXPECT_EQ(ui_.boxes[0].text, caution);
    EXPECT_EQ(ui_.boxes[0].icon, platform::MsgIcon::Exclamation);
}

TEST_F(DriverTest, ImageBeyondTheMaximumSizeHaltsTheCompile) {
    // 255 sequences of 250 events that differ in time: each record is 25 + 2 + 500 + 750 bytes.
    doc_->m_poSeqList.clear();
    for (int s = 0; s < 255; ++s) {
        CSeq& sequence = AddSequence("S" + std::to_string(s));
        for (int e = 0; e < 250; ++e)
            AddEvent(sequence, std::to_string(e + 1), "Nop");
    }
    WriteBinary(ImageFile(), "old image");
    Compile();
    const CompileMessage* line = view_.Find(
        "Error: This compiled script has exceeded the maximum size of 65535 bytes.  Halting "
        "Compiler.");
    ASSERT_NE(line, nullptr);
    // The halting line is posted with kind 0.
    EXPECT_EQ(line->kind, 0);
    EXPECT_EQ(line->colour, kColourRed);
    // Halting shows the abort popup and nothing else.
    EXPECT_EQ(ui_.dialogNames, std::vector<std::string>{"CPopupDlg"});
    EXPECT_EQ(ReadBinary(ImageFile()), "old image");
    // Nothing is stored in the document, and the state's length stays within 65535, so the build
    // stopped at the limit instead of running on.
    EXPECT_EQ(doc_->m_wImageLength, 0);
    EXPECT_LE(GetCompilerState().imageLength, 65535);
    EXPECT_EQ(doc_->m_nAbortRequested, 0);
}

TEST_F(DriverTest, MoreThan255SequencesEndWithTheSummaryAndOneError) {
    // The fixture's script holds one sequence already.
    for (const int total : {256, 300}) {
        SCOPED_TRACE(total);
        // The list grows to the total; the fixture's Main counts as one of its sequences.
        while (doc_->m_poSeqList.size() < static_cast<std::size_t>(total))
            AddSequence("S" + std::to_string(doc_->m_poSeqList.size()));
        // The view lines and dialog names are cleared so that each total is checked on its own
        // run.
        view_.lines.clear();
        ui_.dialogNames.clear();
        Compile();
        std::vector<std::string> errors;
        for (const auto& line : view_.lines) {
            if (line.text.starts_with("Error: "))
                errors.push_back(line.text);
        }
        EXPECT_EQ(errors, std::vector<std::string>{
                              "Error: Internal Error: [" + std::to_string(total) +
                              "] is an invalid number of sequences.  A script can hold at most "
                              "255 sequences."});
        // No sequence is compiled at all once the count check fails.
        EXPECT_EQ(view_.Find("Compiling sequence S1"), nullptr);
        EXPECT_NE(view_.Find("Show1.ksf compiled with 1 Error(s), 0 Warning(s)"), nullptr);
        EXPECT_EQ(LastText(), "Script Compiled with Errors.  Fix the errors and compile again.");
        // No abort popup: the compile is over, not halted.
        EXPECT_TRUE(ui_.dialogNames.empty());
        EXPECT_EQ(doc_->m_nCompileRunning, 0);
        // No image file is written for either total.
        EXPECT_FALSE(fs::exists(ImageFile()));
    }
}

TEST_F(DriverTest, TheDocumentCompileCommandRunsTheDriver) {
    // Even with m_nCompiledOK already set and nothing flagged, CompileScript still clears the view
    // once and writes the image, and it leaves both values as they were.
    doc_->m_nCompiledOK = 1;
    doc_->m_poSeqList[0]->m_nNeedsCompile = 0;
    doc_->CompileScript();
    EXPECT_EQ(view_.clears, 1);
    EXPECT_TRUE(fs::exists(ImageFile()));
    EXPECT_EQ(doc_->m_nCompiledOK, 1);
    EXPECT_EQ(doc_->m_poSeqList[0]->m_nNeedsCompile, 0);
}

} // namespace
} // namespace compile_testing
