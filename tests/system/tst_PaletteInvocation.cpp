#include <QTest>

// End to end on the harness's desktop: a field of a real target application is focused, the
// palette is invoked, the resolved target is that field, and the insert action writes into it.
// It runs over the live accessibility and insertion services, which are not in this tree yet.
class tst_PaletteInvocation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void invocationResolvesAndInsertsIntoFocusedField() {
        QSKIP("waits for AccessibilityService and InsertionService with their AT-SPI, EWMH and clipboard roles "
              "(the delivery work), which the state hub's live services are built from");
    }
};

QTEST_MAIN(tst_PaletteInvocation)
#include "tst_PaletteInvocation.moc"
