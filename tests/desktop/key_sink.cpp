// Another program on the same desktop: a window with one line that writes what it holds to a
// file after every change, so a test can tell which keys reached it, and the number of keys
// pressed in it, text or not (Enter, Alt+O), to the same file's name with ".keys" added.
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <utility>

namespace {

void Write(const QString& path, const QByteArray& what) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(what);
}

class KeyCount final : public QObject {
public:
    explicit KeyCount(QString path) : path_(std::move(path)) { Write(path_, "0"); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            Write(path_, QByteArray::number(++count_));
        return false;
    }

private:
    QString path_;
    int count_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QLineEdit line;
    line.setWindowTitle(QStringLiteral("key sink"));
    line.setMinimumWidth(240);
    QObject::connect(&line, &QLineEdit::textChanged,
                     [&out](const QString& text) { Write(out, text.toUtf8()); });
    KeyCount keys(out + QStringLiteral(".keys"));
    line.installEventFilter(&keys);
    // Bottom right, clear of the other programs' first windows.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    line.move(screen.right() - 320, screen.bottom() - 120);
    line.show();
    return app.exec();
}
