/*
 * Checks how the panel's anchor is chosen from three sources in falling order: the tray's
 * geometry, the last click, then the pointer. Each data row gives all three inputs plus the icon
 * rectangle and available area expected, and one test body feeds them to the static anchorFor. The
 * screen lookup is passed in as a function, so the made-up screens below stand in for real ones.
 */
#include "System/linux/QtTrayIcon.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<QPointF>)

namespace {
// Two screens side by side; the second's available area lies under a 30-pixel top bar.
QRectF areaAt(QPointF point) {
    // Only x decides, so a point inside the top bar, such as (1500, 12), still finds the second
    // screen.
    if (point.x() >= 1280) return QRectF(1280, 30, 1920, 1050);
    return QRectF(0, 0, 1280, 800);
}
} // namespace

// Where the panel's anchor is taken to be, with and without the tray's geometry.
class tst_TrayIconAnchor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void anchor_data();
    void anchor();
};

void tst_TrayIconAnchor::anchor_data() {
    QTest::addColumn<QRectF>("geometry");
    QTest::addColumn<std::optional<QPointF>>("lastClick");
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<QRectF>("icon");
    QTest::addColumn<QRectF>("area");
    const std::optional<QPointF> noClick;
    // The click and the pointer are set to other places on purpose: the row passes only if a
    // usable geometry beats both.
    QTest::newRow("the tray's geometry") << QRectF(1256, 0, 24, 24) << std::optional(QPointF(5, 5)) << QPointF(600, 600)
                                         << QRectF(1256, 0, 24, 24) << QRectF(0, 0, 1280, 800);
    QTest::newRow("the tray's geometry, second screen")
        << QRectF(3000, 2, 22, 22) << noClick << QPointF(10, 10) << QRectF(3000, 2, 22, 22) << QRectF(1280, 30, 1920, 1050);
    QTest::newRow("no geometry: the last click") << QRectF() << std::optional(QPointF(1500, 12)) << QPointF(10, 700)
                                                 << QRectF(1500, 12, 0, 0) << QRectF(1280, 30, 1920, 1050);
    QTest::newRow("no geometry and no click: the corner under the pointer")
        << QRectF() << noClick << QPointF(640, 400) << QRectF(1280, 0, 0, 0) << QRectF(0, 0, 1280, 800);
    // The corner is the area's top right: x is 1280 + 1920 = 3200, and y is 30, below the bar.
    QTest::newRow("no click, pointer on the second screen")
        << QRectF() << noClick << QPointF(2000, 500) << QRectF(3200, 30, 0, 0) << QRectF(1280, 30, 1920, 1050);
    // Qt reports an icon not yet embedded as an empty rectangle at the origin.
    QTest::newRow("an empty geometry counts as none")
        << QRectF(0, 0, 0, 0) << noClick << QPointF(100, 100) << QRectF(1280, 0, 0, 0) << QRectF(0, 0, 1280, 800);
}

void tst_TrayIconAnchor::anchor() {
    QFETCH(QRectF, geometry);
    QFETCH(std::optional<QPointF>, lastClick);
    QFETCH(QPointF, pointer);
    QFETCH(QRectF, icon);
    QFETCH(QRectF, area);
    const TrayAnchor anchor = QtTrayIcon::anchorFor(geometry, lastClick, pointer, areaAt);
    QCOMPARE(anchor.icon, icon);
    QCOMPARE(anchor.availableArea, area);
}

QTEST_MAIN(tst_TrayIconAnchor)
#include "tst_TrayIconAnchor.moc"
