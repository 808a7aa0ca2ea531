// What the clipboard offers is asked once per change of the clipboard, however often the states
// of the Paste commands look at it, and asked again after each change.
#include "platform/qt/clipboard_offer.h"

#include "platform/qt/plain_text_edit.h"
#include "tests/support/counted_mime_data.h"
#include "tests/support/qt_test_app.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using test_support::CountedData;

TEST(ClipboardOffer, IsAskedOncePerChangeOfTheClipboard) {
    QClipboard& clipboard = *QGuiApplication::clipboard();
    platform::qt::ClipboardOffer& offer = platform::qt::ClipboardOffer::Of(clipboard);
    EXPECT_EQ(&platform::qt::ClipboardOffer::Of(clipboard), &offer);

    int eventAsks = 0;
    auto* events = new CountedData(eventAsks); // the clipboard takes it
    events->setData(QStringLiteral("VelmoraEvents"), QByteArray("\x01\x00", 2));
    clipboard.setMimeData(events);
    const int before = offer.Asks();
    for (int look = 0; look < 50; ++look) {
        EXPECT_TRUE(platform::qt::ClipboardOffers(QStringLiteral("VelmoraEvents")));
        EXPECT_FALSE(platform::qt::ClipboardOffers(QStringLiteral("VelmoraSeqs")));
        EXPECT_FALSE(platform::qt::ClipboardOffersText());
    }
    EXPECT_EQ(offer.Asks() - before, 1);
    EXPECT_LE(eventAsks, 1);

    // Another copy: asked again, once.
    int textAsks = 0;
    auto* text = new CountedData(textAsks);
    text->setText(QStringLiteral("Lamp"));
    clipboard.setMimeData(text);
    for (int look = 0; look < 50; ++look) {
        EXPECT_TRUE(platform::qt::ClipboardOffersText());
        EXPECT_FALSE(platform::qt::ClipboardOffers(QStringLiteral("VelmoraEvents")));
    }
    EXPECT_EQ(offer.Asks() - before, 2);
    EXPECT_LE(textAsks, 1);

    // Addresses are text to a text field's paste; an emptied clipboard offers nothing.
    auto* addresses = new QMimeData;
    addresses->setUrls({QUrl(QStringLiteral("file:///show.ksf"))});
    clipboard.setMimeData(addresses);
    EXPECT_TRUE(platform::qt::ClipboardOffersText());
    clipboard.clear();
    EXPECT_FALSE(platform::qt::ClipboardOffersText());
    EXPECT_FALSE(platform::qt::ClipboardOffers(QStringLiteral("VelmoraEvents")));
    EXPECT_EQ(offer.Asks() - before, 4);
}

// The formats Qt's paste names for what an X11 owner lists: each text target is text, Mozilla's
// addresses are addresses, the programs' own formats and the rest keep their names, once each.
TEST(ClipboardOffer, NamesTheTargetsOfAnX11OwnerAsQtsPasteDoes) {
    const struct {
        QList<QByteArray> targets;
        QStringList formats;
    } cases[] = {
        {{}, {}},
        {{"TARGETS", "UTF8_STRING", "STRING", "TEXT", "COMPOUND_TEXT"}, {"TARGETS", "text/plain"}},
        {{"text/plain;charset=utf-8"}, {"text/plain"}},
        {{"text/plain"}, {"text/plain"}},
        {{"VelmoraEvents", "TIMESTAMP"}, {"VelmoraEvents", "TIMESTAMP"}},
        {{"text/x-moz-url", "text/uri-list"}, {"text/uri-list"}},
        {{"image/png", "", "STRING"}, {"image/png", "text/plain"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::qt::FormatsOfTargets(c.targets), c.formats)
            << c.targets.join(' ').constData();
}

// Every text field's paste, by its keys and by its own menu, goes through the program's reading
// of the clipboard and inserts the text as the field's own paste does: a line's paste is an undo
// step of its own, a multi-line field keeps its limit. With no text on the clipboard nothing is
// inserted and the menu's Paste is grey; the menu's state is the kept offer's, asked once per
// change of the clipboard however often the menu opens.
TEST(ClipboardPaste, EachFieldsKeysAndMenuPasteTheTextAsTheFieldsOwnPasteDoes) {
    const platform::qt::ClipboardPasteGuard guard;
    QClipboard& clipboard = *QGuiApplication::clipboard();
    struct Field {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        std::function<QString(QWidget&)> text;
        QString pasted; // "ab" typed, then "Lamp" pasted
    };
    const auto line = [](QWidget& w) { return static_cast<QLineEdit&>(w).text(); };
    const auto plain = [](QWidget& w) { return static_cast<QPlainTextEdit&>(w).toPlainText(); };
    const Field fields[] = {
        {"line", [] { return std::make_unique<QLineEdit>(); }, line, "abLamp"},
        {"line of 4",
         [] {
             auto field = std::make_unique<QLineEdit>();
             field->setMaxLength(4);
             return field;
         },
         line, "abLa"},
        {"combo box",
         [] {
             auto combo = std::make_unique<QComboBox>();
             combo->setEditable(true);
             return combo;
         },
         [](QWidget& w) { return static_cast<QComboBox&>(w).currentText(); }, "abLamp"},
        {"multi-line", [] { return std::make_unique<QPlainTextEdit>(); }, plain, "abLamp"},
        {"multi-line of 4",
         [] {
             auto field = std::make_unique<platform::qt::PlainTextEdit>();
             field->SetPasteLimit(4);
             return field;
         },
         plain, "ab"},
    };
    enum class By { CtrlV, ShiftInsert, Menu };
    for (const Field& f : fields) {
        for (const bool text : {true, false}) {
            for (const By by : {By::CtrlV, By::ShiftInsert, By::Menu}) {
                SCOPED_TRACE(std::string(f.name) + (text ? ", text" : ", none") + ", by " +
                             (by == By::CtrlV  ? "Ctrl+V"
                              : by == By::Menu ? "menu"
                                               : "Shift+Ins"));
                int asks = 0;
                auto* data = new test_support::CountedData(asks); // the clipboard takes it
                if (text)
                    data->setText(QStringLiteral("Lamp"));
                clipboard.setMimeData(data);
                const std::unique_ptr<QWidget> field = f.make();
                field->show();
                QApplication::setActiveWindow(field.get());
                field->setFocus();
                QWidget* typed = field->focusProxy() ? field->focusProxy() : field.get();
                QTest::keyClicks(typed, QStringLiteral("ab"));
                if (by == By::Menu) {
                    for (int open = 0; open < 3; ++open) {
                        QContextMenuEvent right(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                                typed->mapToGlobal(QPoint(2, 2)));
                        QApplication::sendEvent(typed, &right);
                        auto* menu = field->findChild<QMenu*>(QStringLiteral("qt_edit_menu"));
                        ASSERT_NE(menu, nullptr);
                        QAction* paste = nullptr;
                        for (QAction* item : menu->actions())
                            if (item->text().startsWith(QStringLiteral("&Paste")))
                                paste = item;
                        ASSERT_NE(paste, nullptr);
                        EXPECT_EQ(paste->isEnabled(), text);
                        if (open == 2)
                            paste->trigger();
                        menu->close();
                        delete menu;
                    }
                } else {
                    QTest::keyClick(typed, by == By::CtrlV ? Qt::Key_V : Qt::Key_Insert,
                                    by == By::CtrlV ? Qt::ControlModifier : Qt::ShiftModifier);
                }
                EXPECT_EQ(f.text(*field), text ? f.pasted : QStringLiteral("ab"));
                EXPECT_LE(asks, 1);
                if (auto* single = qobject_cast<QLineEdit*>(typed); single && text) {
                    single->undo();
                    EXPECT_EQ(single->text(), QStringLiteral("ab")) << "the paste is a step";
                }
            }
        }
    }
}

} // namespace
