/*
 * Draws a widget under a fixed light or dark palette and stores the picture as a PNG.
 * saveLightAndDark() calls save() for each appearance; save() gets its image from render(), which
 * first calls apply(), and puts the file into directory(). The palette is state of the whole
 * application: render() and save() leave their appearance in force, and saveLightAndDark() ends by
 * going back to light.
 */
#include "support/WidgetSnapshot.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QWidget>

namespace WidgetSnapshot {

QPalette palette(Appearance appearance) {
    QPalette p;
    const bool dark = appearance == Appearance::dark;
    const QColor window = dark ? QColor(0x1f, 0x20, 0x24) : QColor(0xef, 0xef, 0xf2);
    const QColor text = dark ? QColor(0xf2, 0xf2, 0xf5) : QColor(0x1d, 0x1d, 0x1f);
    const QColor base = dark ? QColor(0x2b, 0x2c, 0x31) : QColor(0xff, 0xff, 0xff);
    const QColor button = dark ? QColor(0x3a, 0x3b, 0x40) : QColor(0xf8, 0xf8, 0xfa);
    const QColor highlight = dark ? QColor(0x0a, 0x84, 0xff) : QColor(0x00, 0x7a, 0xff);
    // Every group is filled in, so no colour comes from the desktop's theme for these roles.
    // Disabled differs from the other two only in its ink, which is drawn at 40 % opacity.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = group == QPalette::Disabled;
        QColor ink = text;
        if (off) ink.setAlphaF(0.4f);
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, ink);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Text, ink);
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::ButtonText, ink);
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::Highlight, highlight);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::PlaceholderText, dark ? QColor(0x8e, 0x8e, 0x93) : QColor(0x8a, 0x8a, 0x8e));
        p.setColor(group, QPalette::ToolTipBase, base);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::Light, dark ? button.lighter(130) : Qt::white);
        p.setColor(group, QPalette::Midlight, dark ? button.lighter(115) : QColor(0xe4, 0xe4, 0xe8));
        p.setColor(group, QPalette::Mid, dark ? QColor(0x55, 0x56, 0x5c) : QColor(0xc2, 0xc2, 0xc8));
        p.setColor(group, QPalette::Dark, dark ? QColor(0x18, 0x18, 0x1b) : QColor(0xa0, 0xa0, 0xa6));
        p.setColor(group, QPalette::Shadow, Qt::black);
        p.setColor(group, QPalette::Link, highlight);
    }
    return p;
}

void apply(Appearance appearance) { QApplication::setPalette(palette(appearance)); }

QString directory() {
    // A variable that is set but empty counts as unset.
    QString dir = qEnvironmentVariable("KESTAVINE_SNAPSHOT_DIR");
    if (dir.isEmpty()) dir = QStringLiteral(KESTAVINE_BINARY_DIR "/snapshots");
    QDir().mkpath(dir);
    return dir;
}

QImage render(QWidget* widget, Appearance appearance) {
    apply(appearance);
    // Polishing comes before the layout because style and font can change the size hints the
    // layout works from.
    widget->ensurePolished();
    if (widget->layout()) widget->layout()->activate();
    // Only a hidden top-level widget is resized: a visible window keeps the size the test gave it,
    // and a child's size belongs to its parent.
    if (!widget->isVisible() && widget->isWindow()) widget->adjustSize();
    // Delivers the pending palette and layout events before the picture is taken.
    QApplication::processEvents();
    return widget->grab().toImage();
}

QString save(QWidget* widget, const QString& name, Appearance appearance) {
    const QImage image = render(widget, appearance);
    // The name "settings" in the dark appearance gives "settings-dark.png".
    const QString path = QDir(directory()).filePath(name + (appearance == Appearance::dark ? QStringLiteral("-dark.png")
                                                                                             : QStringLiteral("-light.png")));
    return image.save(path, "PNG") ? path : QString();
}

QStringList saveLightAndDark(QWidget* widget, const QString& name) {
    // Braces evaluate left to right, so light is rendered first and dark last, which is why light
    // is applied again afterwards.
    QStringList paths{save(widget, name, Appearance::light), save(widget, name, Appearance::dark)};
    apply(Appearance::light);
    return paths;
}

} // namespace WidgetSnapshot
