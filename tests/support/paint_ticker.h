// A window that asks for a paint every few milliseconds and notes when each one comes, and how
// many came while the busy cursor showed: what the window of a program waiting on a unit would
// paint, for the tests and the benchmark of the paint pump.
#pragma once

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <vector>

namespace testsupport {

class PaintTicker : public QWidget {
public:
    using Clock = std::chrono::steady_clock;

    PaintTicker() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { update(); });
        timer_.start();
    }
    std::vector<Clock::time_point> paints;
    int busyPaints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        paints.push_back(Clock::now());
        const QCursor* cursor = QApplication::overrideCursor();
        busyPaints += cursor && cursor->shape() == Qt::WaitCursor;
        QPainter(this).fillRect(rect(), paints.size() % 2 ? Qt::white : Qt::gray);
    }

private:
    QTimer timer_;
};

} // namespace testsupport
