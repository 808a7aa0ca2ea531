// Keys typed in one burst behind a key that opens a window reach that window, in order, while
// the window system still addresses them to the window that had the focus; keys it addresses
// elsewhere once it has activated a window, or a window no key opened, are left alone.
#include "platform/qt/key_type_ahead.h"
#include "platform/qt/qt_ui_services.h"
#include "tests/support/key_burst.h"
#include "tests/support/qt_test_app.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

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
// line accepts; made beforehand, the dialog checks its number first, like the program's
// dialogs, with the program's box). F4 leaves a mark to be put in the window's own line once it
// has returned; Ctrl+S counts a save; other keys go to that line.
class Opener : public QWidget {
public:
    Opener() : own(new QLineEdit(this)) {
        new QVBoxLayout(this);
        layout()->addWidget(own);
    }

    void MakeDialog(bool checked = false) {
        dialog = std::make_unique<QDialog>(this);
        auto* layout = new QVBoxLayout(dialog.get());
        line = new FocusedLine(&keysWithoutFocus, dialog.get());
        layout->addWidget(line);
        if (!checked) {
            QObject::connect(line, &QLineEdit::returnPressed, dialog.get(), &QDialog::accept);
            return;
        }
        ok = new QPushButton(QStringLiteral("OK"), dialog.get());
        ok->setAutoDefault(false);
        layout->addWidget(ok);
        QObject::connect(line, &QLineEdit::returnPressed, dialog.get(), [this] { Check(); });
        QObject::connect(ok, &QPushButton::clicked, dialog.get(), [this] { Check(); });
    }

    // The box about a number out of range: the field is selected again, for typing over.
    void Check() {
        bool number = false;
        const int value = line->text().toInt(&number);
        if (number && value >= 0 && value <= 255) {
            dialog->accept();
            return;
        }
        if (beforeBox)
            beforeBox();
        platform::qt::QtUiServices ui;
        ui.MessageBox({"Please enter an integer between 0 and 255.", "Unit"});
        line->setFocus();
        line->selectAll();
    }

    QLineEdit* own;
    std::unique_ptr<QDialog> dialog;
    QPointer<QLineEdit> line;
    QPointer<QPushButton> ok;
    std::function<void()> beforeBox; // runs as the box is about to be shown
    QStringList accepted;            // the modal line's texts, when Enter closed it
    int keysWithoutFocus = 0;
    int saves = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_S && e->modifiers() == Qt::ControlModifier) {
            ++saves;
        } else if (e->key() == Qt::Key_F2) {
            MakeDialog();
            dialog->show();
        } else if (e->key() == Qt::Key_F3 && dialog && ok) {
            if (dialog->exec() == QDialog::Accepted)
                accepted << line->text();
            own->insert(QStringLiteral("|"));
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
    void SetUp() override {
        if (const char* why = testsupport::WhyNoKeyRouting(typeAhead))
            GTEST_SKIP() << why;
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
            testsupport::QueueActivation(Handle());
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

// A box opened inside a key's dialog, by a click or by a key, answered with Enter: the dialog
// takes the keys typed on (the field, selected again, is typed over), also those the window
// system sends to the window under the pointer before it has activated the dialog again.
TEST_F(KeyTypeAheadTest, ADialogAKeyOpenedTakesKeysAgainOnceABoxInItIsAnswered) {
    QWidget elsewhere; // the window under the pointer
    elsewhere.resize(100, 40);
    elsewhere.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.own->setFocus();
    const struct {
        const char* name;
        bool clicked;
        bool underPointer; // where the keys after the box go: the pointer's window, or the dialog
    } cases[] = {
        {"the box opened by a click", true, false},
        {"the box opened by Enter", false, false},
        {"opened by a click, the keys then under the pointer", true, true},
        {"opened by Enter, the keys then under the pointer", false, true},
    };
    for (const auto& c : cases) {
        window.own->clear();
        window.accepted.clear();
        window.MakeDialog(true);
        window.dialog->adjustSize();
        QWindow* dialog = (window.dialog->winId(), window.dialog->windowHandle());
        QWindow* after = c.underPointer ? elsewhere.windowHandle() : dialog;
        window.beforeBox = [after] {
            // Typed once the box is up: Enter answers it, then the field is typed over.
            QTimer::singleShot(0, [after] {
                QWidget* box = QApplication::activeModalWidget();
                ASSERT_TRUE(box && box->windowHandle());
                QueueKey(box->windowHandle(), Qt::Key_Return, QStringLiteral("\r"));
                QueueTyped(after, QStringLiteral("12\r"));
            });
        };
        QueueKey(Handle(), Qt::Key_F3, {});
        QueueTyped(dialog, QStringLiteral("999"));
        if (c.clicked) {
            testsupport::QueueClick(
                dialog, window.ok->mapTo(window.dialog.get(), window.ok->rect().center()));
        } else {
            QueueTyped(dialog, QStringLiteral("\r"));
        }
        testsupport::RunQueuedKeys(800);
        EXPECT_EQ(window.accepted, QStringList{"12"}) << c.name;
        EXPECT_EQ(window.own->text().toStdString(), "|") << c.name;
        window.beforeBox = nullptr;
        window.dialog.reset();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << c.name;
        window.own->setFocus();
    }
}

// Two lists picked in one burst, then an accelerator: after a list closes the window system
// addresses the keys to the window under the pointer, or to none, until it has activated the
// owner again; they reach the owner as they do typed one by one.
TEST_F(KeyTypeAheadTest, KeysAfterAListClosesReachItsOwnerWhereverThePointerRests) {
    QWidget elsewhere; // the window under the pointer
    elsewhere.resize(100, 40);
    elsewhere.show();
    QWindow* const pointer = elsewhere.windowHandle();
    constexpr unsigned long kT0 = 900000;
    const auto typeAll = [&](QWindow* after, bool slowly, unsigned long lastAt) {
        unsigned long t = kT0;
        const auto key = [&](QWindow* to, Qt::Key k, const QString& text,
                             Qt::KeyboardModifiers mods = Qt::NoModifier) {
            QueueKey(to, k, text, mods, t += 5);
        };
        for (const char* picked : {"ab", "cd"}) {
            key(Handle(), Qt::Key_F3, {});
            for (const QChar c : QString::fromLatin1(picked))
                key(Handle(), static_cast<Qt::Key>(c.toUpper().unicode()), QString(c));
            key(Handle(), Qt::Key_Return, QStringLiteral("\r"));
            // Typed slowly, the window system has made the window active again by now.
            if (slowly)
                testsupport::QueueActivation(Handle());
            key(after, Qt::Key_X, QStringLiteral("x"));
        }
        t = kT0 + lastAt;
        key(after, Qt::Key_S, QStringLiteral("\x13"), Qt::ControlModifier);
        testsupport::RunQueuedKeys();
    };
    const struct {
        const char* name;
        QWindow* addressed; // where the window system sends the keys after a list closed
        bool slowly;
        unsigned long lastAt; // the time of Ctrl+S after the first key
        const char* own;
        int saves;
    } cases[] = {
        {"typed slowly", Handle(), true, 100, "|x|x", 1},
        {"the pointer over another window", pointer, false, 100, "|x|x", 1},
        {"no window active", nullptr, false, 100, "|x|x", 1},
        {"the owner never active again: the last key after the wait", pointer, false,
         platform::qt::KeyTypeAhead::kModelessWaitMs + 100, "|x|x", 0},
    };
    for (const auto& c : cases) {
        window.own->clear();
        window.accepted.clear();
        window.saves = 0;
        typeAll(c.addressed, c.slowly, c.lastAt);
        EXPECT_EQ(window.accepted, (QStringList{"ab", "cd"})) << c.name;
        EXPECT_EQ(window.own->text().toStdString(), c.own) << c.name;
        EXPECT_EQ(window.saves, c.saves) << c.name;
        window.dialog.reset();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << c.name;
        window.own->setFocus();
    }
}

// A window manager may focus a window late, after the program closed it: that window is not
// made active again, and the keys sent to it go to the window that is, wherever it had its
// focus (an editor open there keeps it).
TEST_F(KeyTypeAheadTest, AWindowClosedBeforeTheWindowManagerFocusedItTakesNoKeys) {
    window.MakeDialog();
    window.dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.dialog.get()));
    QWindow* closed = window.dialog->windowHandle();
    window.dialog->hide();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.own->setFocus();
    testsupport::QueueActivation(closed);
    QueueTyped(closed, QStringLiteral("xy"));
    testsupport::RunQueuedKeys();
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_TRUE(window.own->hasFocus());
    EXPECT_EQ(window.own->text(), QStringLiteral("xy"));
    EXPECT_TRUE(window.line->text().isEmpty());
}

// Qt takes one window-system handler: a routing whose handler Qt did not install leaves the keys
// to Qt, and says so once; the one installed still routes.
TEST_F(KeyTypeAheadTest, ARoutingQtDidNotInstallLeavesTheKeysToQt) {
    ASSERT_TRUE(typeAhead.Routing());
    testing::internal::CaptureStderr();
    {
        const platform::qt::KeyTypeAhead second;
        EXPECT_FALSE(second.Routing());
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("could not install its handler"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    QueueKey(Handle(), Qt::Key_F3, {});
    QueueTyped(Handle(), QStringLiteral("ab\r"));
    testsupport::RunQueuedKeys();
    EXPECT_EQ(window.accepted, QStringList{"ab"});
}

} // namespace
