#include "script/event.h"
#include "script/vl_doc.h"
#include "tests/support/app_fixture.h"
#include "tests/support/killed_save.h"
#include "tests/support/pdf_text.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/view_services_fixture.h"
#include "tests/views/gridbase/grid_fill.h"
#include "views/common/vl_view.h"
#include "views/gridbase/print_services.h"
#include "views/gridbase/vl_cel_ctrl.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>

namespace {

using testing_support::MissingWords;
using testing_support::PdfPages;
using testing_support::PdfText;

class TableView : public CVLView {
public:
    TableView(CVLDoc& doc, ViewServices& services) : CVLView(doc, services) {
        CreateGrid(new VLCELCtrl);
        resize(400, 300);
    }
};

// A script with named sequences of a few events, a view on it, and print services that print
// to a PDF file in a temporary folder.
struct Printing : ::testing::Test, testsupport::QtAppFirst {
    Printing() {
        doc.InitNewScript(CVLDoc::kDefaultProduct);
        doc.SetTitle("Show.ksf");
        doc.m_strAuthor1 = "Stage Crew";
        doc.m_poSeqList.clear();
        for (int s = 0; s < 3; ++s) {
            auto seq = std::make_unique<CSeq>("Seq" + std::to_string(s + 1), 0);
            for (int e = 0; e < 2; ++e)
                seq->m_poEventList.push_back(std::make_unique<CEvnt>());
            doc.m_poSeqList.push_back(std::move(seq));
        }
        doc.AddView(&view);
        services.askPrinter = [this](QPrinter& printer, QWidget*, bool) {
            ++printerAsked;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            return true;
        };
        services.askListing = [this](QWidget*, bool preview) {
            listingAskedForPreview = preview;
            return choice;
        };
    }
    ~Printing() override { doc.RemoveView(&view); }

    testing_support::AppFixture app;
    testing_support::ScriptedUi ui;
    CVLDoc doc{app.App()};
    testing_support::TestViewServices shell;
    views::PrintServices& services = shell.printing;
    TableView view{doc, shell};
    views::ListingChoice choice{3, 0, 1, 1};
    QTemporaryDir dir;
    std::string pdf = dir.filePath("out.pdf").toStdString();
    int printerAsked = 0;
    bool listingAskedForPreview = false;
};

TEST_F(Printing, PrintAllListsEverySectionButTheFileOnlyOnes) {
    doc.m_nWriteHeaders = 0;
    view.PrintListing(false);
    ASSERT_EQ(printerAsked, 1);
    const int pages = PdfPages(pdf);
    ASSERT_GE(pages, 1);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Script Listing"), std::string::npos);
    EXPECT_NE(text.find("Show"), std::string::npos);
    EXPECT_NE(text.find("Page 1 of " + std::to_string(pages)), std::string::npos);
    EXPECT_NE(text.find("Brevant Velmora"), std::string::npos);
    EXPECT_NE(text.find("Stage Crew"), std::string::npos);
    EXPECT_NE(text.find("Seq3"), std::string::npos);
    EXPECT_EQ(text.find("WindowPlacement"), std::string::npos);
    EXPECT_EQ(text.find('['), std::string::npos) << "section brackets are not printed";
    // The header option is back as it was, the listing is gone.
    EXPECT_EQ(doc.m_nWriteHeaders, 0);
    EXPECT_TRUE(view.ListingText().empty());
    EXPECT_TRUE(ui.Texts().empty());
}

// A long script name in the header and a long author in the footer print whole, and nothing on
// a page is printed over anything else.
TEST_F(Printing, LongHeaderAndFooterTextsAreNotPrintedOverEachOther) {
    doc.SetTitle("Lobby fountain with the stage lights of the east wing and the evening show.ksf");
    doc.m_strAuthor1 = "The stage crew of the east wing, checked before the evening show";
    view.PrintListing(false);
    ASSERT_EQ(printerAsked, 1);
    EXPECT_EQ(testing_support::OverprintedWords(testing_support::PdfWords(pdf)), "");
    const std::string text = PdfText(pdf);
    for (const std::string& line : {doc.GetScriptName(), doc.m_strAuthor1,
                                    std::string("Script Listing"), std::string("Brevant Velmora")})
        EXPECT_EQ(MissingWords(text, line), "") << text.substr(0, 600);
}

// A listing of the contents opened from the copy kept of a script that has been saved since
// says whose they are: its header names them as such, not as the script.
TEST_F(Printing, ContentsFromACopyOfAFileSavedSinceAreNamedAsSuch) {
    const std::string file = dir.filePath("Show.ksf").toStdString();
    ASSERT_TRUE(doc.OnSaveDocument(file));
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string copy = dir.filePath(".Show.ksf.Ab12Cd.velmora-old").toStdString();
    testing_support::WriteKeptCopy(copy, file, text);
    std::ofstream(file, std::ios::binary | std::ios::app) << "; newer\r\n";
    CVLDoc opened{app.App()};
    ASSERT_TRUE(opened.OpenFile(copy));
    TableView copyView{opened, shell};
    opened.AddView(&copyView);
    copyView.PrintListing(false);
    opened.RemoveView(&copyView);
    ASSERT_EQ(printerAsked, 1);
    const std::string printed = PdfText(pdf);
    EXPECT_EQ(MissingWords(printed, "The contents opened from the copy of Show.ksf"), "")
        << printed.substr(0, 600);
    EXPECT_NE(printed.find("Script Listing"), std::string::npos);
}

TEST_F(Printing, RangeBeyondTheScriptIsClampedAndPreviewRendersTheSamePages) {
    choice = {1, CVLDoc::kWriteSequences, 0, 99};
    view.PrintListing(false);
    const int printed = PdfPages(pdf);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Seq1"), std::string::npos);
    EXPECT_NE(text.find("Seq3"), std::string::npos);
    EXPECT_EQ(text.find("Inputs"), std::string::npos);

    const std::string previewPdf = dir.filePath("preview.pdf").toStdString();
    services.preview = [&](QWidget*, const std::function<void(QPrinter&)>& render) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(previewPdf));
        render(printer);
    };
    printerAsked = 0;
    view.PrintPreview();
    EXPECT_TRUE(listingAskedForPreview);
    EXPECT_EQ(printerAsked, 0) << "a preview asks for no printer";
    EXPECT_EQ(PdfPages(previewPdf), printed);
}

// A line wider than the page goes on in the rows below it: every word of a long comment is
// printed, whole, in print and in preview alike.
TEST_F(Printing, ALongLineWrapsAndLosesNothing) {
    std::string comment = "Starts on the button and every evening";
    for (int i = 1; i <= 40; ++i)
        comment += " word" + std::to_string(i);
    doc.m_poSeqList[1]->m_poEventList[0]->m_strComment = comment;
    view.PrintListing(false);
    const std::string printed = PdfText(pdf);
    ASSERT_NE(printed.find("Starts on the button"), std::string::npos) << printed;
    // The comment follows the ';' of its column; every word after the first stands alone.
    const std::string words = comment.substr(comment.find(' ') + 1);
    EXPECT_EQ(MissingWords(printed, words), "") << printed;

    const std::string previewPdf = dir.filePath("preview.pdf").toStdString();
    services.preview = [&](QWidget*, const std::function<void(QPrinter&)>& render) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(previewPdf));
        render(printer);
    };
    view.PrintPreview();
    EXPECT_EQ(MissingWords(PdfText(previewPdf), words), "");
    EXPECT_EQ(PdfPages(previewPdf), PdfPages(pdf));
}

TEST_F(Printing, CancelledSelectionPrintsNothing) {
    choice.answer = 2;
    doc.m_nWriteHeaders = 0;
    view.PrintListing(false);
    EXPECT_EQ(printerAsked, 0);
    EXPECT_EQ(PdfPages(pdf), -1);
    EXPECT_EQ(doc.m_nWriteHeaders, 0);
}

using testing_support::FillGrid;

TEST_F(Printing, ReplaceMarksTheScriptChanged) {
    FillGrid(*view.Grid(), 3);
    doc.SetModifiedFlag(false);
    for (const auto& sequence : doc.m_poSeqList)
        sequence->m_nNeedsCompile = 0;
    view.ReplaceInGrid();
    EXPECT_TRUE(view.Grid()->IsFindDialogOpen());
    EXPECT_TRUE(doc.IsModified());
    for (const auto& sequence : doc.m_poSeqList)
        EXPECT_TRUE(sequence->m_nNeedsCompile) << sequence->m_strName;
}

TEST(ColumnWidths, StoredTimesThirtyFiveWithinSixteenBits) {
    EXPECT_EQ(CVLView::StoredColumnWidth(100), 3500);
    EXPECT_EQ(CVLView::StoredColumnWidth(1872), 65520);
    EXPECT_EQ(CVLView::StoredColumnWidth(1873), 65535);
    EXPECT_EQ(CVLView::StoredColumnWidth(-5), 0);
}

} // namespace
