#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringView>

// One colour of the category palette both prompt editors offer.
struct CategoryColor {
    QString name;  // the swatch's tool tip
    QString value; // "#" and six lower-case hexadecimal digits, stored with the category

    // Purple, Blue, Green, Pink, Orange, Red, in that order.
    static const QList<CategoryColor>& all();
    static QString defaultValue() { return all().front().value; }
};

// A category's colour string read as an opaque colour; never fails. Every "#" at either end is
// dropped, the rest is read as a hexadecimal number (leading white space and a "0x" skipped, the
// digits up to the first other character, the largest 64-bit value on overflow), and its low
// 24 bits are red, green and blue. No digits give black.
QColor colorFromHex(QStringView hex);
