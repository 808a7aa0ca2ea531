// Another program on the same desktop: a window with one line that writes what it holds to a
// file after every change, so a test can tell which keys reached it.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QScreen>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QLineEdit line;
    line.setWindowTitle(QStringLiteral("key sink"));
    line.setMinimumWidth(240);
    QObject::connect(&line, &QLineEdit::textChanged, [&out](const QString& text) {
        QFile file(out);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text.toUtf8());
    });
    // Bottom right, clear of the other programs' first windows.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    line.move(screen.right() - 320, screen.bottom() - 120);
    line.show();
    return app.exec();
}
