// Telling when the windows a benchmark drives have nothing left to do: a figure counts until the
// event loop is idle, so deferred work (repaints, queued calls, deletions) is measured too.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace bench_support {

// Counts the events Qt delivers while installed on the application.
class EventCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent*) override {
        ++count;
        return false;
    }
    long count = 0;
};

// Processes events (deferred deletions among them) until a pass delivers none.
inline void ProcessUntilIdle(EventCounter& events) {
    for (int pass = 0; pass < 1000; ++pass) {
        const long before = events.count;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (events.count == before)
            return;
    }
}

} // namespace bench_support
