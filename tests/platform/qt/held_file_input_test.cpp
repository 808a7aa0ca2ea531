// Keys and clicks made while a read waits for a file another program holds are not lost: the
// window paints meanwhile, and what the user did arrives once the wait is over, in the order it
// was done, with the key router installed or without it. A transfer's pump still drops them.
#include "platform/file_lock.h"
#include "platform/qt/key_type_ahead.h"
#include "platform/qt/qt_ui_services.h"
#include "tests/support/key_burst.h"
#include "tests/support/qt_test_app.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Notes every key press and click it is given: Ctrl+O as "open", others by their text.
class Recorder : public QWidget {
public:
    Recorder() { setFocusPolicy(Qt::StrongFocus); }
    QStringList got;

    // Shown, active and focused, as the window the user types into.
    bool ShowActive() {
        resize(200, 100);
        show();
        activateWindow();
        if (!QTest::qWaitForWindowActive(this))
            return false;
        setFocus();
        return true;
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        got << (e->key() == Qt::Key_O && e->modifiers() == Qt::ControlModifier
                    ? QStringLiteral("open")
                    : e->text());
    }
    void mousePressEvent(QMouseEvent*) override { got << QStringLiteral("click"); }
};

// Another program that holds `path` (an exclusive lock) for `ms` milliseconds from the time this
// returns.
pid_t HoldFor(const std::string& path, int ms) {
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        char done = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        (void)!::write(ready[1], &done, 1);
        ::usleep(static_cast<useconds_t>(ms) * 1000);
        ::_exit(0);
    }
    char done = 'n';
    ::close(ready[1]);
    (void)!::read(ready[0], &done, 1);
    ::close(ready[0]);
    return done == 'y' ? child : -1;
}

TEST(HeldFileInput, WhatTheUserDoesDuringTheWaitArrivesAfterItInOrder) {
#if !VELMORA_QT_WINDOW_SYSTEM
    GTEST_SKIP() << testsupport::kNoWindowSystem;
#else
    qt_testing::QtTestApp();
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("Show.ksf")).toStdString();
    std::ofstream(path) << "[Script]\n";
    for (const bool routed : {false, true}) {
        SCOPED_TRACE(routed ? "with the key router" : "without the key router");
        std::optional<platform::qt::KeyTypeAhead> typeAhead;
        if (routed)
            typeAhead.emplace();
        Recorder window;
        ASSERT_TRUE(window.ShowActive());
        platform::qt::QtUiServices ui(&window);
        platform::UiServices* previous = platform::SetUi(&ui);

        const pid_t holder = HoldFor(path, 600);
        ASSERT_GT(holder, 0);
        // Typed and clicked a little into the wait: Ctrl+O, two letters, a click, a letter.
        QStringList duringWait;
        QTimer::singleShot(150, &window, [&] {
            QWindow* handle = window.windowHandle();
            testsupport::QueueKey(handle, Qt::Key_O, QString(QChar(0x0f)), Qt::ControlModifier);
            testsupport::QueueTyped(handle, QStringLiteral("ab"));
            testsupport::QueueClick(handle, QPointF(20, 20));
            testsupport::QueueTyped(handle, QStringLiteral("c"));
        });
        QTimer::singleShot(400, &window, [&] { duringWait = window.got; });
        {
            platform::FileLockWait wait(path);
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            EXPECT_EQ(wait.Take(fd, LOCK_SH), platform::FileLock::Taken);
            EXPECT_TRUE(wait.Waited());
            ::close(fd);
        }
        ::waitpid(holder, nullptr, 0);
        EXPECT_TRUE(duringWait.isEmpty()) << "nothing the user does runs in the middle of a wait: "
                                          << duringWait.join(',').toStdString();
        testsupport::RunQueuedKeys();
        EXPECT_EQ(window.got.join(','), QStringLiteral("open,a,b,click,c"));
        platform::SetUi(previous);
    }
#endif
}

// A transfer's pump drops what the user does: a Close clicked in the middle of a download must
// not run after it either.
TEST(HeldFileInput, ATransfersPumpStillDropsInput) {
#if !VELMORA_QT_WINDOW_SYSTEM
    GTEST_SKIP() << testsupport::kNoWindowSystem;
#else
    qt_testing::QtTestApp();
    Recorder window;
    ASSERT_TRUE(window.ShowActive());
    platform::qt::QtUiServices ui(&window);
    testsupport::QueueTyped(window.windowHandle(), QStringLiteral("ab"));
    testsupport::QueueClick(window.windowHandle(), QPointF(20, 20));
    ui.PumpPaint();
    testsupport::RunQueuedKeys();
    EXPECT_TRUE(window.got.isEmpty()) << window.got.join(',').toStdString();
#endif
}

} // namespace
