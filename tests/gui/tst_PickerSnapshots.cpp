#include "support/AppStateFixture.h"
#include "support/WidgetSnapshot.h"

#include "UI/Common/ShareConfirmationBannerView.h"
#include "UI/Picker/MenuBarPickerView.h"
#include "UI/Picker/PickerViewState.h"

#include <QApplication>
#include <QTest>

// Renders the picker's states in both palettes into <build>/snapshots, for a person to look at;
// each rendering must at least come out at the panel's size.
class tst_PickerSnapshots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void states_data();
    void states();
};

void tst_PickerSnapshots::states_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("permissions");
    QTest::addColumn<bool>("target");
    QTest::addColumn<bool>("banner");
    QTest::newRow("signed out") << "picker-signed-out" << false << true << false << false;
    QTest::newRow("signed in, ready") << "picker-signed-in" << true << true << true << false;
    QTest::newRow("signed in, share banner") << "picker-share-banner" << true << true << true << true;
    QTest::newRow("permissions missing") << "picker-permissions" << true << false << false << false;
}

void tst_PickerSnapshots::states() {
    QFETCH(QString, name);
    QFETCH(bool, signedIn);
    QFETCH(bool, permissions);
    QFETCH(bool, target);
    QFETCH(bool, banner);
    AppStateFixture f;
    f.trust->trusted = permissions;
    AppState& state = f.make();
    if (signedIn) f.signIn();
    if (target) {
        state.focusedTarget = std::make_shared<FocusedTarget>(4242, QStringLiteral("org.example.Editor"), QStringLiteral("Editor"),
                                                              f.editor, nullptr, QStringLiteral("AXTextField"), std::nullopt,
                                                              f.time->now());
    }
    if (banner)
        state.shareConfirmation = ShareConfirmation{QUuid::createUuid(), QStringLiteral("Weekly status update"),
                                                    QUrl(QStringLiteral("https://share.example.com/public?promptId=u_p_1")),
                                                    f.time->now()};
    MenuBarPickerView view(state);
    view.show();
    QApplication::processEvents();
    for (const QString& path : WidgetSnapshot::saveLightAndDark(&view, name)) {
        QVERIFY2(!path.isEmpty(), qPrintable(name));
        QCOMPARE(QImage(path).size(), QSize(520, 640));
    }
}

QTEST_MAIN(tst_PickerSnapshots)
#include "tst_PickerSnapshots.moc"
