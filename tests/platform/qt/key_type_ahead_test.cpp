// Keys typed in one burst behind a key that opens a window reach that window, in order, while
// the window system still addresses them to the window that had the focus; keys it addresses
// elsewhere once it has activated a window, or a window no key opened, are left alone.
#include "platform/qt/key_type_ahead.h"
#include "tests/support/key_burst.h"
#include "tests/support/qt_test_app.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testsupport::QueueKey;
using testsupport::QueueTyped;

// A line that counts the keys it is given before it has its focus-in (a line edit binds its
// completer there, a file dialog its name field).
class FocusedLine : public QLineEdit {
public:
    FocusedLine(int* unfocused, QWidget* parent) : QLineEdit(parent), unfocused_(unfocused) {}

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (!hasFocus())
            ++*unfocused_;
        QLineEdit::keyPressEvent(e);
    }

private:
    int* unfocused_;
};

// A window with a dialog of one line each; F2 shows it modeless, F3 runs it modal (Enter in its
// line accepts). F4 leaves a mark to be put in the window's own line once it has returned;
// other keys go to that line.
class Opener : public QWidget {
public:
    Opener() : own(new QLineEdit(this)) {
        new QVBoxLayout(this);
        layout()->addWidget(own);
    }

    void MakeDialog() {
        dialog = std::make_unique<QDialog>(this);
        auto* layout = new QVBoxLayout(dialog.get());
        line = new FocusedLine(&keysWithoutFocus, dialog.get());
        layout->addWidget(line);
        QObject::connect(line, &QLineEdit::returnPressed, dialog.get(), &QDialog::accept);
    }

    QLineEdit* own;
    std::unique_ptr<QDialog> dialog;
    QPointer<QLineEdit> line;
    QStringList accepted; // the modal line's texts, when Enter closed it
    int keysWithoutFocus = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_F2) {
            MakeDialog();
            dialog->show();
        } else if (e->key() == Qt::Key_F4) {
            // Work the key leaves to run once it has returned.
            QMetaObject::invokeMethod(
                this, [this] { own->insert(QStringLiteral("|")); }, Qt::QueuedConnection);
        } else if (e->key() == Qt::Key_F3) {
            MakeDialog();
            if (dialog->exec() == QDialog::Accepted)
                accepted << line->text();
            own->insert(QStringLiteral("|")); // what the key did once its dialog closed
        } else {
            QWidget::keyPressEvent(e);
        }
    }
};

struct KeyTypeAheadTest : ::testing::Test, testsupport::QtAppFirst {
    KeyTypeAheadTest() {
        window.resize(300, 80);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        window.own->setFocus();
    }
    QWindow* Handle() { return window.windowHandle(); }

    platform::qt::KeyTypeAhead typeAhead;
    Opener window;
};

// Enter typed in the burst closes the modal dialog, and the keys after it go back to the window
// once the key that opened the dialog has done its work, in the order typed, also into a second
// dialog that one of them opens.
TEST_F(KeyTypeAheadTest, AModalDialogGetsTheKeysTypedBehindTheKeyThatOpenedIt) {
    QueueKey(Handle(), Qt::Key_F3, {});
    QueueTyped(Handle(), QStringLiteral("ab\rcd"));
    testsupport::RunQueuedKeys();
    EXPECT_EQ(window.accepted, QStringList{"ab"});
    EXPECT_EQ(window.own->text().toStdString(), "|cd");
    EXPECT_EQ(window.keysWithoutFocus, 0) << "the dialog's line has its focus before its keys";

    window.own->clear();
    window.accepted.clear();
    QueueKey(Handle(), Qt::Key_F3, {});
    QueueTyped(Handle(), QStringLiteral("ab\rc"));
    QueueKey(Handle(), Qt::Key_F3, {});
    QueueTyped(Handle(), QStringLiteral("de\rf"));
    testsupport::RunQueuedKeys();
    EXPECT_EQ(window.accepted, (QStringList{"ab", "de"}));
    EXPECT_EQ(window.own->text().toStdString(), "|c|f");
}

// What a key leaves to run once it has returned runs before the keys typed behind it.
TEST_F(KeyTypeAheadTest, WhatAKeyLeavesToRunComesBeforeTheNextKey) {
    QueueTyped(Handle(), QStringLiteral("a"));
    QueueKey(Handle(), Qt::Key_F4, {});
    QueueTyped(Handle(), QStringLiteral("b"));
    testsupport::RunQueuedKeys();
    EXPECT_EQ(window.own->text().toStdString(), "a|b");
}

TEST_F(KeyTypeAheadTest, AModelessWindowGetsTheKeysUntilAWindowIsActivatedOrTheWaitIsOver) {
    constexpr unsigned long kT0 = 500000, kLate = platform::qt::KeyTypeAhead::kModelessWaitMs + 1;
    const struct {
        const char* name;
        bool openedByKey, mainActivatedFirst;
        unsigned long lastKeyAfter;
        const char *dialog, *own;
    } cases[] = {
        {"opened by a key", true, false, 20, "abc", ""},
        {"the window system activated the main window", true, true, 20, "", "abc"},
        {"the last key comes after the wait", true, false, kLate, "ab", "c"},
        {"opened by no key", false, false, 20, "", "abc"},
    };
    for (const auto& c : cases) {
        window.own->clear();
        if (c.openedByKey) {
            QueueKey(Handle(), Qt::Key_F2, {}, Qt::NoModifier, kT0);
        } else {
            window.MakeDialog();
            window.dialog->show();
        }
        if (c.mainActivatedFirst)
            QWindowSystemInterface::handleWindowActivated<
                QWindowSystemInterface::AsynchronousDelivery>(Handle());
        QueueKey(Handle(), Qt::Key_A, "a", Qt::NoModifier, kT0 + 5);
        QueueKey(Handle(), Qt::Key_B, "b", Qt::NoModifier, kT0 + 10);
        QueueKey(Handle(), Qt::Key_C, "c", Qt::NoModifier, kT0 + c.lastKeyAfter);
        testsupport::RunQueuedKeys();
        ASSERT_TRUE(window.line) << c.name;
        EXPECT_EQ(window.line->text().toStdString(), c.dialog) << c.name;
        EXPECT_EQ(window.own->text().toStdString(), c.own) << c.name;
        window.dialog.reset();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << c.name;
    }
}

} // namespace
