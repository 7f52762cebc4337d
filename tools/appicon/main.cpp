/*
 * Checks every argument before writing anything, then writes the SVG and one PNG per size through
 * a shared helper. It exits with 2 for bad arguments and with 1 at the first file that cannot be
 * written, leaving the files before it in place.
 */
#include "AppIcon.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextStream>

// Writes the application icon into an icon theme folder at build time:
//   appicon ICONS_DIR NAME SIZE...  ->  ICONS_DIR/hicolor/scalable/apps/NAME.svg and, for each
//   size N, ICONS_DIR/hicolor/NxN/apps/NAME.png
int main(int argc, char** argv) {
    // Lets the tool run on a build machine without a display; a platform already chosen in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    QList<int> sides;
    // Four are the program, the folder, the name and at least one size.
    bool valid = arguments.size() >= 4;
    for (qsizetype i = 3; valid && i < arguments.size(); ++i) {
        // toInt clears valid on text that is no number, which also ends the loop.
        sides.append(arguments[i].toInt(&valid));
        valid = valid && sides.last() > 0;
    }
    if (!valid) {
        QTextStream(stderr) << "usage: appicon ICONS_DIR NAME SIZE..." << Qt::endl;
        return 2;
    }
    const QString root = arguments[1] + QStringLiteral("/hicolor");
    const QString name = arguments[2];
    auto write = [&](const QString& folder, const QString& file, const QByteArray& content) {
        QDir().mkpath(root + QLatin1Char('/') + folder + QStringLiteral("/apps"));
        // The content replaces an existing file only on commit, so a failed write leaves the old
        // icon whole.
        QSaveFile out(root + QLatin1Char('/') + folder + QStringLiteral("/apps/") + file);
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit()) {
            QTextStream(stderr) << "appicon: cannot write " << out.fileName() << ": " << out.errorString() << Qt::endl;
            return false;
        }
        return true;
    };
    if (!write(QStringLiteral("scalable"), name + QStringLiteral(".svg"), AppIcon::svg())) return 1;
    for (const int side : sides) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        AppIcon::image(side).save(&buffer, "PNG");
        if (!write(QStringLiteral("%1x%1").arg(side), name + QStringLiteral(".png"), png)) return 1;
    }
    return 0;
}
