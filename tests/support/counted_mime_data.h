// Clipboard data that counts how often its formats are asked: under X11, each ask of another
// program's clipboard waits for that program's answer.
#pragma once

#include <QMimeData>
#include <QStringList>

namespace test_support {

class CountedData : public QMimeData {
public:
    explicit CountedData(int& asks) : asks_(asks) {}
    QStringList formats() const override {
        ++asks_;
        return QMimeData::formats();
    }

private:
    int& asks_;
};

} // namespace test_support
