// What the clipboard offers is asked once per change of the clipboard, however often the states
// of the Paste commands look at it, and asked again after each change.
#include "platform/qt/clipboard_offer.h"

#include "tests/support/counted_mime_data.h"
#include "tests/support/qt_test_app.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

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

} // namespace
