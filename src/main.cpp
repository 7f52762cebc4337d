#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestavine"));
    QApplication::setDesktopFileName(QStringLiteral("com.kestavine.Kestavine"));
    QApplication::setQuitOnLastWindowClosed(false);
    return QApplication::exec();
}
