// The picker as a person uses it on the harness's desktop: a field of a real Qt application and
// one of a GTK 3 application focused in turn, the shortcut pressed through XTest, a search typed,
// Return; and the tray icon clicked while the other application keeps the keyboard. The process's
// own picker over the real desktop services; the library and the account stand in for the cloud.
#include "Services/Delivery/InsertionService.h"
#include "UI/Picker/MenuBarPickerPanel.h"
#include "UI/Picker/MenuBarPickerView.h"
#include "UI/Picker/PickerHeaderView.h"
#include "UI/Picker/PickerResultRow.h"
#include "UI/Picker/PickerSearchField.h"
#include "UI/Picker/PickerViewState.h"
#include "UI/Picker/SearchAndResultsView.h"
#include "UI/Common/ProminentButton.h"
#include "support/DesktopPicker.h"
#include "support/DesktopProbe.h"
#include "support/SampleLibrary.h"
#include "support/TargetProcess.h"
#include "support/TrayHost.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

namespace {
// Input from a process of its own, through XTest like a user's. Its wait keeps our loop running.
bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForStarted(5000)) return false;
    QDeadlineTimer deadline(10000);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) QTest::qWait(5);
    return process.state() == QProcess::NotRunning && process.exitCode() == 0;
}
bool pressShortcut() { return xdotool({QStringLiteral("key"), QStringLiteral("super+shift+p")}); }

QString snapshotPath(const QString& name) {
    const QString dir = QStringLiteral(KESTAVINE_BINARY_DIR "/snapshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}
} // namespace

class tst_PickerEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void hotkeySearchReturnInserts_data();
    void hotkeySearchReturnInserts();
    void trayClickLeavesTheKeyboardWithTheTarget();
    void panelOpenedWhileADeliveryWaits();

private:
    QList<PickerResultRow*> rows() { return m_picker->view().searchAndResultsView()->rows(); }
    PickerSearchField* search() { return m_picker->view().header()->searchField(); }
    bool panelShown() { return m_picker->panel().isVisible(); }
    QRect iconGeometry();
    // The field's focus reaches the accessibility bus a moment after its window is active; a
    // person takes longer than that to press the shortcut.
    bool waitForFieldFocus(const TargetProcess& target);

    std::unique_ptr<TrayHost> m_tray;
    std::unique_ptr<DesktopPicker> m_picker;
    DesktopProbe m_probe;
};

void tst_PickerEndToEnd::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs an X11 display (run through the harness)");
    TargetProcess::installDesktopEntries();
    m_tray = std::make_unique<TrayHost>();
    QVERIFY2(m_tray->isRunning(), "trayer did not start");
    m_picker = std::make_unique<DesktopPicker>(SampleLibrary::categories(), SampleLibrary::prompts(), SampleLibrary::skills());
    QVERIFY2(m_picker->showsResults(), "the harness grants both permissions and the configuration looks real");
    m_picker->state().preferences().hotkeyTipDismissed = true;
    QVERIFY(!iconGeometry().isEmpty());
}

void tst_PickerEndToEnd::cleanupTestCase() {
    m_picker.reset();
    m_tray.reset();
}

void tst_PickerEndToEnd::cleanup() {
    if (m_picker) m_picker->controller().closePicker();
    QTest::qWait(100);
}

bool tst_PickerEndToEnd::waitForFieldFocus(const TargetProcess& target) {
    QDeadlineTimer deadline(8000);
    while (!deadline.hasExpired()) {
        const auto focused = m_picker->state().resolvedInsertionTarget(false);
        if (focused && focused->pid == target.pid() && focused->role == QLatin1String("AXTextField")) return true;
        QTest::qWait(50);
    }
    return false;
}

QRect tst_PickerEndToEnd::iconGeometry() {
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        const auto icons = m_probe.viewableIconsOf(QCoreApplication::applicationPid());
        if (!icons.isEmpty()) return icons.first().geometry;
        QTest::qWait(20);
    }
    return {};
}

void tst_PickerEndToEnd::hotkeySearchReturnInserts_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("application");
    QTest::newRow("Qt field") << int(TargetProcess::Kind::qt) << "Delivery Target";
    QTest::newRow("GTK 3 field") << int(TargetProcess::Kind::gtk) << "GTK Target";
}

void tst_PickerEndToEnd::hotkeySearchReturnInserts() {
    QFETCH(int, kind);
    QFETCH(QString, application);
    TargetProcess target(TargetProcess::Kind(kind), QStringLiteral("End To End ") + QString::number(kind));
    QVERIFY(target.isReady());
    target.focus(QStringLiteral("line"));
    // Set after the focus: a GTK entry selects all of its text when it takes the focus.
    target.set(QStringLiteral("line"), QStringLiteral("Note: "));
    QTRY_COMPARE_WITH_TIMEOUT(m_probe.activeWindow(), target.window(), 5000);
    QVERIFY(waitForFieldFocus(target));

    // The shortcut: the panel comes up under the tray icon, with the keyboard in its search.
    QVERIFY(pressShortcut());
    QTRY_VERIFY_WITH_TIMEOUT(panelShown(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(search()->hasFocus() && m_picker->panel().isActiveWindow(), 5000);
    const QRect icon = iconGeometry();
    const QRect frame = m_picker->panel().frameGeometry();
    QCOMPARE(frame.top(), icon.bottom() + 1 + int(MenuBarController::margin));
    QVERIFY(std::abs(frame.center().x() - icon.center().x()) <= 1 || frame.right() == m_probe.rootGeometry().right() - 8);
    QTRY_COMPARE_WITH_TIMEOUT(m_probe.activeWindow(), quint32(m_picker->panel().winId()), 3000);
    QCOMPARE(m_picker->view().state().targetStatus().title(), QStringLiteral("Ready to insert into ") + application);

    QCOMPARE(m_picker->state().focusedTarget()->role, std::optional<QString>(QStringLiteral("AXTextField")));
    // Typing filters the results.
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("weekly")}));
    QTRY_COMPARE_WITH_TIMEOUT(m_picker->state().query(), QStringLiteral("weekly"), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!rows().isEmpty() && rows().first()->resultID() == QStringLiteral("prompt:p-status"), 3000);
    QVERIFY(rows().first()->isSelected());
    QVERIFY(m_picker->panel().grab().save(snapshotPath(QStringLiteral("end-to-end-panel-") + QString::number(kind))));

    // Return inserts it into the field through the accessibility interface, and the panel closes.
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    QTRY_VERIFY_WITH_TIMEOUT(!panelShown(), 5000);
    QVERIFY(m_picker->state().lastInsertionResult());
    QVERIFY2(m_picker->state().lastInsertionResult()->succeeded, qPrintable(m_picker->state().lastInsertionResult()->message));
    QVERIFY2(m_picker->state().lastInsertionResult()->method == InsertionMethod::accessibility,
             qPrintable(m_picker->state().lastInsertionResult()->message));
    const QString expected = QStringLiteral("Note: ") + SampleLibrary::prompts()[3].text;
    QTRY_COMPARE_WITH_TIMEOUT(target.get(QStringLiteral("line")).first, expected, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(m_probe.activeWindow(), target.window(), 3000);

    // Opened again at once, the picker has the keyboard and shows it first among the recent items.
    QVERIFY(pressShortcut());
    QTRY_VERIFY_WITH_TIMEOUT(panelShown() && search()->hasFocus(), 5000);
    QCOMPARE(m_picker->state().query(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!rows().isEmpty(), 3000);
    const auto sections = m_picker->view().searchAndResultsView()->shownSections();
    QCOMPARE(sections.first().id, QStringLiteral("recent"));
    QCOMPARE(rows().first()->resultID(), QStringLiteral("prompt:p-status"));
    m_picker->controller().closePicker();
}

void tst_PickerEndToEnd::trayClickLeavesTheKeyboardWithTheTarget() {
    TargetProcess target(TargetProcess::Kind::gtk, QStringLiteral("Tray Click End To End"));
    QVERIFY(target.isReady());
    target.focus(QStringLiteral("line"));
    QTRY_COMPARE_WITH_TIMEOUT(m_probe.activeWindow(), target.window(), 5000);
    QVERIFY(waitForFieldFocus(target));

    const QRect icon = iconGeometry();
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(icon.center().x()), QString::number(icon.center().y()),
                     QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_VERIFY_WITH_TIMEOUT(panelShown(), 5000);
    QTest::qWait(300);
    // The other application keeps the keyboard; the picker still knows its field.
    QCOMPARE(m_probe.activeWindow(), target.window());
    QCOMPARE(m_probe.processOf(m_probe.inputFocus()), qint64(target.pid()));
    QVERIFY(!search()->hasFocus());
    QCOMPARE(m_picker->view().state().targetStatus().title(), QStringLiteral("Ready to insert into GTK Target"));
    QVERIFY(m_picker->panel().grab().save(snapshotPath(QStringLiteral("end-to-end-panel-tray"))));

    // A click on a card's Insert puts its text into that field.
    QTRY_VERIFY_WITH_TIMEOUT(!rows().isEmpty(), 3000);
    PickerResultRow* row = rows().first();
    const QString text = row->result().text();
    const QPoint at = row->insertButton()->mapToGlobal(row->insertButton()->rect().center());
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                     QStringLiteral("1")}));
    QTRY_VERIFY_WITH_TIMEOUT(!panelShown(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(target.get(QStringLiteral("line")).first, text, 3000);
    QVERIFY(m_picker->state().lastInsertionResult()->succeeded);
}

void tst_PickerEndToEnd::panelOpenedWhileADeliveryWaits() {
    // A target that hangs: the delivery waits on it, and the picker stays usable meanwhile.
    TargetProcess target(TargetProcess::Kind::qt, QStringLiteral("Hung Target"));
    QVERIFY(target.isReady());
    target.focus(QStringLiteral("line"));
    QTRY_COMPARE_WITH_TIMEOUT(m_probe.activeWindow(), target.window(), 5000);
    QVERIFY(waitForFieldFocus(target));
    QVERIFY(pressShortcut());
    QTRY_VERIFY_WITH_TIMEOUT(panelShown() && search()->hasFocus(), 5000);
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("commit")}));
    QTRY_COMPARE_WITH_TIMEOUT(m_picker->state().query(), QStringLiteral("commit"), 3000);
    target.stop();
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    // While it waits, the shortcut opens the panel again and typing reaches it.
    QVERIFY(pressShortcut());
    QTRY_VERIFY_WITH_TIMEOUT(panelShown() && search()->hasFocus(), 5000);
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("sum")}));
    QTRY_COMPARE_WITH_TIMEOUT(m_picker->state().query(), QStringLiteral("sum"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!rows().isEmpty() && rows().first()->resultID() == QStringLiteral("prompt:p-summary"), 3000);
    // The delivery ends and says so, in the panel the user opened; the prompt went nowhere else.
    QTRY_VERIFY_WITH_TIMEOUT(m_picker->state().lastInsertionResult().has_value(), 20000);
    QVERIFY(!m_picker->state().lastInsertionResult()->succeeded);
    QVERIFY(panelShown());
    QCOMPARE(m_picker->state().query(), QStringLiteral("sum"));
    QVERIFY(m_picker->state().insertionRecovery());
    target.resume();
    QTest::qWait(300);
    QCOMPARE(target.get(QStringLiteral("line")).first, QString());
}

QTEST_MAIN(tst_PickerEndToEnd)
#include "tst_PickerEndToEnd.moc"
