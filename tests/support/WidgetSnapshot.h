#pragma once

#include <QImage>
#include <QPalette>
#include <QString>
#include <QStringList>

class QWidget;

// Renders a widget to a PNG in a light and in a dark palette, so every view is looked at the same
// way. The files go to $KESTAVINE_SNAPSHOT_DIR, else <build>/snapshots, named
// "<name>-light.png" and "<name>-dark.png".
namespace WidgetSnapshot {

enum class Appearance { light, dark };

QPalette palette(Appearance appearance);
// Puts the palette on the whole application (every widget, and views built afterwards).
void apply(Appearance appearance);
QString directory();
// The widget as it looks in the appearance (laid out and polished first).
QImage render(QWidget* widget, Appearance appearance);
// Saves the rendering; returns the file's path (empty when it could not be written).
QString save(QWidget* widget, const QString& name, Appearance appearance);
QStringList saveLightAndDark(QWidget* widget, const QString& name);

} // namespace WidgetSnapshot
