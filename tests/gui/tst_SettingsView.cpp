#include "support/AppStateFixture.h"
#include "support/PathStubHTTPServer.h"
#include "support/RawStubHTTPServer.h"

#include "System/linux/XdgAutostartLoginItem.h"
#include "UI/Common/CapsuleBadge.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Common/ToggleSwitch.h"
#include "UI/Picker/MenuBarPickerView.h"
#include "UI/Picker/PickerViewState.h"
#include "UI/Settings/InsertionMethodRow.h"
#include "UI/Settings/SettingsView.h"
#include "UI/Settings/SettingsViewState.h"
#include "UI/Settings/SettingsWindowController.h"
#include "UI/Settings/ShortcutRecorderView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

// The settings view over the real preference store (a defaults file in a temporary folder): what
// each card shows, what each control writes in its stored form, the updater against a feed on
// 127.0.0.1, the diagnostics text, bad defaults files and autostart folders, and the window.
namespace {
// A file that is absent or is not JSON gives an empty object. Looking up a key in it yields an
// undefined value, so a comparison with a stored value fails plainly.
QJsonObject storedValues(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// How the defaults file keeps bytes: {"$data": base64}.
QJsonValue storedData(const QByteArray& bytes) {
    // The bytes are themselves JSON text, quotes included. The method hybrid is the 8 bytes
    // "hybrid" with its quotes, which become the 12 characters Imh5YnJpZCI= in base64.
    return QJsonObject{{QStringLiteral("$data"), QString::fromLatin1(bytes.toBase64())}};
}

// Sends a real mouse click, after checking that a user could make it: the button exists, is not
// hidden within its window and is enabled. A failed check returns from this helper only; the
// calling test is marked as failed but runs on.
void click(QAbstractButton* button) {
    QVERIFY(button);
    QVERIFY2(button->isVisibleTo(button->window()), qPrintable(button->text()));
    QVERIFY2(button->isEnabled(), qPrintable(button->text()));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Lets the queued render run.
void settle(AppStateFixture& f) {
    // Call this after a change and before reading a widget. Labels read earlier may still hold the
    // text of the previous render.
    f.settle();
    QApplication::processEvents();
    QApplication::processEvents();
}

// The settings of the state, shown at a size that fits every card, rendered.
std::unique_ptr<SettingsView> shownSettings(AppStateFixture& f, QSize size = QSize(720, 1400)) {
    // f.make() must have run first, as f.state is dereferenced here. Callers declare the result
    // after the fixture, so the view is destroyed before the state it was built on.
    auto view = std::make_unique<SettingsView>(*f.state);
    view->resize(size);
    view->show();
    settle(f);
    return view;
}

// Either of name and role may be nullopt, which lets the diagnostics tests reach the fallback
// texts. The editor belongs to the fixture.
std::shared_ptr<FocusedTarget> target(AppStateFixture& f, std::optional<QString> name, std::optional<QString> role) {
    return std::make_shared<FocusedTarget>(4242, QStringLiteral("org.example.Editor"), std::move(name), f.editor, nullptr,
                                           std::move(role), std::nullopt, f.time->now());
}

const QString feedPath = QStringLiteral("/feed.json");
} // namespace

// A slot ending in _data only fills a table. Qt Test then runs the slot without the ending once
// per row, and the fixture is built anew each time, so no row sees what another one stored.
class tst_SettingsView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sevenCardsInOrderInUpperCase();
    void showingWritesNothing();
    void accountRow_data();
    void accountRow();
    void accountButtons();
    void controlsWriteTheirStoredForm_data();
    void controlsWriteTheirStoredForm();
    void chosenMethodIsStoredAgain();
    void openAtLoginReadsTheEntryBack();
    void refusedOpenAtLoginKeepsTheSwitch_data();
    void refusedOpenAtLoginKeepsTheSwitch();
    void permissionRows_data();
    void permissionRows();
    void permissionRequestsAndRecheck();
    void updaterRows_data();
    void updaterRows();
    void updaterUnreachable();
    void updaterSlowFeedEndsWithinItsTimeout();
    void updaterOffersTheDownloadPage();
    void diagnosticsText_data();
    void diagnosticsText();
    void diagnosticsPanel();
    void copyDiagnostics();
    void badDefaultsFileShowsTheDefaults_data();
    void badDefaultsFileShowsTheDefaults();
    void reenteringTheRouteStartsAfresh();
    void windowController();
};

void tst_SettingsView::sevenCardsInOrderInUpperCase() {
    AppStateFixture f;
    // The view is never shown here; its labels have their texts from construction on.
    SettingsView view(f.make());
    QStringList shown;
    for (ThemedLabel* label : view.sectionTitleLabels()) shown.append(label->text());
    QCOMPARE(shown, (QStringList{"ACCOUNT", "GENERAL", "SHORTCUT", "INSERTION", "SYSTEM ACCESS", "UPDATES", "ADVANCED"}));
    QCOMPARE(view.defaultShortcutLabel()->text(), QStringLiteral("Default is ⇧⌘P."));
    // Whatever is recorded, the caption names the default.
    f.state->updateShortcut({40, KeyboardShortcut::controlFlag | KeyboardShortcut::optionFlag});
    settle(f);
    // The caption must not follow the recorded shortcut, while the recorder in the next line must:
    // key code 40 with control and option reads ⌃⌥K.
    QCOMPARE(view.defaultShortcutLabel()->text(), QStringLiteral("Default is ⇧⌘P."));
    QCOMPARE(view.shortcutRecorder()->shortcutLabel()->text(), QStringLiteral("⌃⌥K"));
}

void tst_SettingsView::showingWritesNothing() {
    AppStateFixture f;
    AppState& state = f.make();
    QFile file(f.defaults->filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file exists already once make() has run, otherwise the open above would fail. Its raw
    // bytes are kept, so even a rewrite with the same values in another order would be noticed.
    const QByteArray before = file.readAll();
    file.close();
    {
        // The inner scope destroys the view before the file is read again, so a write made on
        // closing is caught as well as one made on showing.
        SettingsView view(state);
        view.resize(720, 540);
        view.show();
        view.state().diagnosticsExpanded = true;
        settle(f);
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void tst_SettingsView::accountRow_data() {
    QTest::addColumn<std::optional<KestavineUserSession>>("user");
    QTest::addColumn<bool>("signingIn");
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("enabled");
    using S = KestavineUserSession;
    // The detail line takes the first that has text: e-mail, then name, then user id. The rows
    // below remove them one by one, and an empty e-mail counts the same as none.
    const std::optional<S> none;
    QTest::newRow("e-mail") << std::optional<S>(S{"u1", "a@example.com", "Ada", std::nullopt}) << false << true << "Signed in"
                            << "a@example.com" << "Sign Out" << true;
    QTest::newRow("only a name") << std::optional<S>(S{"u1", std::nullopt, "Ada", std::nullopt}) << false << true
                                 << "Signed in" << "Ada" << "Sign Out" << true;
    QTest::newRow("empty e-mail, a name") << std::optional<S>(S{"u1", "", "Ada", std::nullopt}) << false << true
                                          << "Signed in" << "Ada" << "Sign Out" << true;
    QTest::newRow("neither") << std::optional<S>(S{"u1", std::nullopt, std::nullopt, std::nullopt}) << false << true
                             << "Signed in" << "u1" << "Sign Out" << true;
    QTest::newRow("signed out") << none << false << true << "Not signed in"
                                << "Sign in with Google to sync your Kestavine library." << "Sign In" << true;
    // The button is disabled for two separate reasons, a sign-in under way and a missing
    // configuration. Only the first changes its text.
    QTest::newRow("signing in") << none << true << true << "Not signed in"
                                << "Sign in with Google to sync your Kestavine library." << "Signing In..." << false;
    QTest::newRow("configuration issue") << none << false << false << "Not signed in"
                                         << "Sign in with Google to sync your Kestavine library." << "Sign In" << false;
}

void tst_SettingsView::accountRow() {
    QFETCH(std::optional<KestavineUserSession>, user);
    QFETCH(bool, signingIn);
    QFETCH(bool, configured);
    QFETCH(QString, title);
    QFETCH(QString, detail);
    QFETCH(QString, button);
    QFETCH(bool, enabled);
    AppStateFixture f;
    AppState& state = f.make(configured);
    SettingsView view(state);
    // Set after the view is built, so the row has to follow changes of the account and not just
    // read it once.
    f.account->user = user;
    f.account->authenticating = signingIn;
    settle(f);
    QCOMPARE(view.accountTitleLabel()->text(), title);
    QCOMPARE(view.accountDetailLabel()->text(), detail);
    QCOMPARE(view.accountButton()->text(), button);
    QCOMPARE(view.accountButton()->isEnabled(), enabled);
    // Even the row with a configuration issue shows no error here; this label is for what the
    // account reports.
    QVERIFY(view.accountErrorLabel()->isHidden());
    // A sign-in error shows in red under the row, signed in or not.
    f.account->errorMessage = QStringLiteral("The sign-in was cancelled.");
    settle(f);
    QVERIFY(!view.accountErrorLabel()->isHidden());
    QCOMPARE(view.accountErrorLabel()->text(), QStringLiteral("The sign-in was cancelled."));
    QCOMPARE(view.accountErrorLabel()->tint().role, Theme::Role::red);
}

void tst_SettingsView::accountButtons() {
    AppStateFixture f;
    // The delay runs on the fixture's clock. The "Signing In..." state therefore lasts until the
    // test moves the time on by the same 500 ms below, however slow the machine is.
    f.account->signInDelay = std::chrono::milliseconds(500);
    f.make();
    const auto shown = shownSettings(f, QSize(720, 540));
    SettingsView& view = *shown;
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    settle(f);
    // The view learns its window some time after it is shown. Clicking sooner could start a
    // sign-in without the window that is compared below.
    QTRY_VERIFY(view.state().window());

    click(view.accountButton());
    settle(f);
    QCOMPARE(f.account->signIns, 1);
    QCOMPARE(f.account->lastWindow, view.windowHandle());  // the hosting window
    QCOMPARE(view.accountButton()->text(), QStringLiteral("Signing In..."));
    QVERIFY(!view.accountButton()->isEnabled());
    // Exactly the delay set above, so the sign-in completes here.
    f.advance(500);
    settle(f);
    QCOMPARE(view.accountTitleLabel()->text(), QStringLiteral("Signed in"));
    click(view.accountButton());
    settle(f);
    QCOMPARE(f.account->signOuts, 1);
    QCOMPARE(view.accountButton()->text(), QStringLiteral("Sign In"));
}

void tst_SettingsView::controlsWriteTheirStoredForm_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("stored");
    QTest::newRow("open at login on") << "launchAtLogin" << "launchAtLoginEnabled" << QJsonValue(true);
    QTest::newRow("tray icon off") << "trayIcon" << "showMenuBarIcon" << QJsonValue(false);
    // The method is kept as encoded bytes, unlike the two switches above, which are plain JSON
    // booleans. Files written earlier depend on this form, so a changed expectation here means
    // that stored settings no longer read back.
    QTest::newRow("hybrid") << "hybrid" << "preferredInsertionMethod" << storedData(R"("hybrid")");
    QTest::newRow("accessibility") << "accessibility" << "preferredInsertionMethod" << storedData(R"("accessibility")");
    QTest::newRow("clipboard paste") << "clipboardPaste" << "preferredInsertionMethod" << storedData(R"("clipboardPaste")");
    QTest::newRow("copy only") << "copiedOnly" << "preferredInsertionMethod" << storedData(R"("copiedOnly")");
    // Key code 35 with modifiers 1179648 is the default shortcut, the one whose label reads ⇧⌘P
    // after the reset.
    QTest::newRow("reset shortcut") << "reset" << "preferredShortcut" << storedData(R"({"keyCode":35,"modifiers":1179648})");
}

void tst_SettingsView::controlsWriteTheirStoredForm() {
    QFETCH(QString, control);
    QFETCH(QString, key);
    QFETCH(QJsonValue, stored);
    AppStateFixture f;
    AppState& state = f.make();
    // Start away from the value the control writes.
    if (control == u"reset") state.updateShortcut({40, KeyboardShortcut::controlFlag});
    // Hybrid is what an empty store gives, so without this step the row could pass with a click
    // that did nothing. The other methods already differ from the default.
    if (control == u"hybrid") state.preferences().preferredInsertionMethod = InsertionMethod::copiedOnly;
    const auto shown = shownSettings(f);
    SettingsView& view = *shown;

    // Method rows are found by object name, which equals the raw value of the method. A name that
    // matches no row leaves the pointer null, and click() reports it.
    QAbstractButton* button = nullptr;
    if (control == u"launchAtLogin") button = view.launchAtLoginSwitch();
    else if (control == u"trayIcon") button = view.trayIconSwitch();
    else if (control == u"reset") button = view.shortcutRecorder()->resetButton();
    else
        for (InsertionMethodRow* row : view.methodRows())
            if (row->objectName() == control) button = row;
    click(button);
    settle(f);

    // Read from disk and not through the preference store, so that the value must really have
    // reached the file.
    const QJsonObject file = storedValues(f.defaults->filePath());
    QCOMPARE(file.value(key), stored);
    // What the view shows follows the stored value.
    if (control == u"launchAtLogin") {
        QVERIFY(view.launchAtLoginSwitch()->isChecked());
        // The click must also reach the login item itself; a stored preference alone would open
        // nothing at login.
        QVERIFY(f.loginItem->registered);
    } else if (control == u"trayIcon") {
        QVERIFY(!view.trayIconSwitch()->isChecked());
    } else if (control == u"reset") {
        QCOMPARE(view.shortcutRecorder()->shortcutLabel()->text(), QStringLiteral("⇧⌘P"));
        // Resetting has to register the default with the hotkey service too, or the label would
        // name a shortcut that does not respond.
        QCOMPARE(f.hotkey->registered, std::optional(KeyboardShortcut::defaultShortcut()));
    } else {
        for (InsertionMethodRow* row : view.methodRows()) {
            // Checked for every row, so the method chosen before must lose its mark as the new one
            // gains it.
            QCOMPARE(row->isSelected(), row->objectName() == control);
            QCOMPARE(row->symbol(), row->isSelected() ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"));
        }
        // The control name doubles as the raw value here, which is why the lookup can be
        // dereferenced for the four method rows.
        QCOMPARE(view.insertionChip()->text(),
                 SettingsViewState::methodText(*insertionMethodFromRawValue(control)).title);
    }
}

void tst_SettingsView::chosenMethodIsStoredAgain() {
    AppStateFixture f;
    AppState& state = f.make();
    const auto shown = shownSettings(f);
    SettingsView& view = *shown;
    int writes = 0;
    auto subscription = state.preferences().preferredInsertionMethod.subscribe([&](const InsertionMethod&) { ++writes; });
    // Zeroed after subscribing, so a call made by the subscription itself is not counted as a
    // write.
    writes = 0;
    // With the file gone, finding the value there afterwards proves that the click wrote it. A
    // shortcut that skips equal values would leave no file.
    QFile::remove(f.defaults->filePath());
    click(view.methodRows().first());  // hybrid, already chosen
    settle(f);
    QCOMPARE(writes, 1);
    QCOMPARE(storedValues(f.defaults->filePath()).value("preferredInsertionMethod"), storedData(R"("hybrid")"));
    QCOMPARE(view.insertionChip()->text(), QStringLiteral("Hybrid"));
}

void tst_SettingsView::openAtLoginReadsTheEntryBack() {
    AppStateFixture f;
    QTemporaryDir config;
    // The autostart folder does not exist yet, so the first click has to create the folder as well
    // as the entry.
    const QString entry = config.filePath(QStringLiteral("autostart/com.kestavine.Kestavine.desktop"));
    // Replaces the fixture's login item with the real one, pointed at a temporary folder. It must
    // be set before make().
    f.loginItemOverride = std::make_shared<XdgAutostartLoginItem>(entry, QStringLiteral("/usr/bin/kestavine"));
    f.make();
    const auto shown = shownSettings(f, QSize(720, 600));
    SettingsView& view = *shown;
    QVERIFY(!view.launchAtLoginSwitch()->isChecked());

    click(view.launchAtLoginSwitch());
    settle(f);
    QVERIFY(QFileInfo(entry).isFile());
    QVERIFY(view.launchAtLoginSwitch()->isChecked());
    QCOMPARE(storedValues(f.defaults->filePath()).value("launchAtLoginEnabled"), QJsonValue(true));

    click(view.launchAtLoginSwitch());
    settle(f);
    // Switching off removes the entry file, while the preference stays in the file as an explicit
    // false.
    QVERIFY(!QFileInfo::exists(entry));
    QVERIFY(!view.launchAtLoginSwitch()->isChecked());
    QCOMPARE(storedValues(f.defaults->filePath()).value("launchAtLoginEnabled"), QJsonValue(false));
    QVERIFY(view.launchAtLoginMessageLabel()->isHidden());

    // An entry added outside the application shows the next time the settings show.
    QFile added(entry);
    QVERIFY(added.open(QIODevice::WriteOnly));
    // The text comes from the class under test, so the entry is one it recognises as its own.
    added.write(XdgAutostartLoginItem::entryText(QStringLiteral("/usr/bin/kestavine")));
    added.close();
    // Nothing watches the folder in this test: being shown again is what makes the view look at
    // the entry. The stored preference is then brought into line with the disk, not the other way
    // round.
    view.hide();
    view.show();
    settle(f);
    QVERIFY(view.launchAtLoginSwitch()->isChecked());
    QCOMPARE(storedValues(f.defaults->filePath()).value("launchAtLoginEnabled"), QJsonValue(true));
}

void tst_SettingsView::refusedOpenAtLoginKeepsTheSwitch_data() {
    // Chooses between the fixture's login item, told to fail, and the real one, which meets an
    // obstacle on disk.
    QTest::addColumn<bool>("realEntry");
    QTest::addColumn<QString>("message");
    QTest::newRow("the system refuses") << false << "Operation not permitted";
    // A file stands where the autostart folder should be (a permission would not stop root).
    QTest::newRow("autostart folder cannot be made") << true << "Couldn't create the folder %1.";
}

void tst_SettingsView::refusedOpenAtLoginKeepsTheSwitch() {
    QFETCH(bool, realEntry);
    QFETCH(QString, message);
    AppStateFixture f;
    QTemporaryDir config;
    const QString folder = config.filePath(QStringLiteral("autostart"));
    if (realEntry) {
        // Creating the folder fails because a plain file already has its name.
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
        blocker.close();
        f.loginItemOverride = std::make_shared<XdgAutostartLoginItem>(folder + QStringLiteral("/com.kestavine.Kestavine.desktop"),
                                                                      QStringLiteral("/usr/bin/kestavine"));
        // Only this row's message has a %1; the path is known only now, since the temporary folder
        // is made for each run.
        message = message.arg(folder);
    } else {
        f.loginItem->failure = message;
    }
    AppState& state = f.make();
    const auto shown = shownSettings(f, QSize(720, 600));
    SettingsView& view = *shown;

    click(view.launchAtLoginSwitch());
    settle(f);
    // The click asked for on, but the switch shows what the system accepted, so it goes back to
    // off.
    QVERIFY(!view.launchAtLoginSwitch()->isChecked());
    QVERIFY(!state.preferences().launchAtLoginEnabled());
    // The key must be absent, not false: a refused change leaves no trace in the file.
    QVERIFY(!storedValues(f.defaults->filePath()).contains("launchAtLoginEnabled"));
    const auto& result = state.lastInsertionResult();
    QVERIFY(result);
    QVERIFY(!result->succeeded);
    // The refusal travels in the same field as insertion results, but no insertion took place.
    // That is why it has no method and gives the reason as unknown.
    QVERIFY(!result->method);
    QCOMPARE(result->failureReason, std::optional(InsertionFailureReason::unknown));
    QCOMPARE(result->message, message);
    QVERIFY(!view.launchAtLoginMessageLabel()->isHidden());
    QCOMPARE(view.launchAtLoginMessageLabel()->text(), message);
    // The Advanced card lists it in red.
    view.state().diagnosticsExpanded = true;
    settle(f);
    QCOMPARE(view.lastResultLabel()->text(), message);
    QCOMPARE(view.lastResultLabel()->tint().role, Theme::Role::red);
    // The 12 bytes of "not a folder" are still there, so the failed attempt neither replaced nor
    // emptied the file.
    if (realEntry) QCOMPARE(QFile(folder).size(), qint64(12));  // left as it was
}

void tst_SettingsView::permissionRows_data() {
    QTest::addColumn<bool>("accessibility");
    QTest::addColumn<bool>("postEvent");
    // The two permissions are separate; the middle row would catch chips that read each other's
    // value.
    QTest::newRow("both granted") << true << true;
    QTest::newRow("only accessibility") << true << false;
    QTest::newRow("neither") << false << false;
}

void tst_SettingsView::permissionRows() {
    QFETCH(bool, accessibility);
    QFETCH(bool, postEvent);
    AppStateFixture f;
    // Set before make(), so the chips are right from the start, without a re-check.
    f.trust->trusted = accessibility;
    f.eventPosting->granted = postEvent;
    SettingsView view(f.make());
    const auto expect = [](CapsuleBadge* chip, QPushButton* button, bool granted) {
        QCOMPARE(chip->text(), granted ? QStringLiteral("Granted") : QStringLiteral("Needed"));
        QCOMPARE(chip->role(), granted ? Theme::Role::green : Theme::Role::orange);
        QCOMPARE(button->text(), QStringLiteral("Request"));
        // The button keeps its text and stays enabled after the permission is granted.
        QVERIFY(button->isEnabled());
    };
    expect(view.accessibilityChip(), view.accessibilityButton(), accessibility);
    expect(view.postEventChip(), view.postEventButton(), postEvent);
}

void tst_SettingsView::permissionRequestsAndRecheck() {
    AppStateFixture f;
    f.trust->trusted = true;  // granted: the button still requests
    f.eventPosting->granted = false;
    f.make();
    const auto shown = shownSettings(f);
    SettingsView& view = *shown;

    // Re-check reads once and starts no series.
    int reads = f.trust->reads;
    // Counted as a difference, because making the state and showing the view may have read the
    // permission already.
    click(view.recheckButton());
    QCOMPARE(f.trust->reads - reads, 1);
    // Ten seconds is longer than the 8.3 seconds a request's series takes, so a series started by
    // mistake would show up in the count.
    f.advance(10000);
    QCOMPARE(f.trust->reads - reads, 1);

    // A request reads at once, then four times more: 0.3, 1.3, 3.3 and 8.3 seconds later.
    reads = f.trust->reads;
    click(view.accessibilityButton());
    QCOMPARE(f.trust->requests, 1);
    QCOMPARE(f.trust->reads - reads, 1);
    // The pauses are 0.3, 1, 2 and 5 seconds, which add up to 8.3. With the immediate read that
    // makes five reads, the last one falling exactly at the end of this step.
    f.advance(8300);
    QCOMPARE(f.trust->reads - reads, 5);

    // Changed before the click, so the read that goes with the request already finds it granted
    // and no time has to pass.
    f.eventPosting->granted = true;  // granted meanwhile, in the system's own settings
    click(view.postEventButton());
    QCOMPARE(f.eventPosting->requests, 1);
    settle(f);
    QCOMPARE(view.postEventChip()->text(), QStringLiteral("Granted"));
    QCOMPARE(view.postEventChip()->role(), Theme::Role::green);
}

void tst_SettingsView::updaterRows_data() {
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("offered");
    // The second half of a feed. It begins with a comma and closes the object, so the rows give
    // only the opening brace and the version in front of it.
    const QByteArray page = R"(,"downloadPage":"https://example.org/kestavine"})";
    QTest::newRow("newer") << QByteArray(R"({"version":"1.2.0")" + page) << "Kestavine 1.2.0 is available." << false << true;
    // The fixture's application calls itself 1.0. An equal or lower version offers nothing, and
    // the status then names the running version, not the one in the feed: 0.9.9 still reads "1.0
    // is up to date".
    QTest::newRow("same") << QByteArray(R"({"version":"1.0")" + page) << "Kestavine 1.0 is up to date." << false << false;
    QTest::newRow("older") << QByteArray(R"({"version":"0.9.9")" + page) << "Kestavine 1.0 is up to date." << false << false;
    QTest::newRow("malformed") << QByteArray(R"({"version":"1.2.0",)") << "Couldn't check for updates: The release feed could not be read."
                               << true << false;
    // A newer version does not help if its page is not a web address: the whole feed is refused.
    // The raw string needs the x delimiter because the text itself contains a closing parenthesis
    // followed by a quote.
    QTest::newRow("page that is not http") << QByteArray(R"x({"version":"9.0","downloadPage":"javascript:alert(1)"})x")
                                           << "Couldn't check for updates: The release feed could not be read." << true << false;
    // Valid JSON with a newer version, so nothing but its size can refuse it: 200 * 1024 is 204800
    // bytes of padding alone.
    QTest::newRow("huge") << QByteArray(R"({"version":"1.2.0","padding":")") + QByteArray(200 * 1024, 'x') + QByteArray(R"("})")
                          << "Couldn't check for updates: The answer is too large." << true << false;
}

void tst_SettingsView::updaterRows() {
    QFETCH(QByteArray, feed);
    QFETCH(QString, status);
    QFETCH(bool, failed);
    QFETCH(bool, offered);
    PathStubHTTPServer server;
    // The last argument holds the answer back until release(). Without it the check could finish
    // before the test sees the disabled button and the "Checking for updates..." text.
    server.enqueue(feedPath, {200, feed, "application/json", true});
    AppStateFixture f;
    f.updateFeed = server.baseURL().resolved(QUrl(feedPath));
    f.make();
    const auto shown = shownSettings(f);
    SettingsView& view = *shown;
    QVERIFY(view.updateStatusLabel()->isHidden());  // nothing checked yet
    QVERIFY(view.downloadButton()->isHidden());

    click(view.checkNowButton());
    QTRY_VERIFY(!view.checkNowButton()->isEnabled());  // while the check runs
    QCOMPARE(view.updateStatusLabel()->text(), QStringLiteral("Checking for updates..."));
    // Waits until the request has arrived before the answer is released.
    QTRY_COMPARE(server.requests.size(), 1);
    server.release();
    QTRY_VERIFY(view.checkNowButton()->isEnabled());
    QCOMPARE(view.updateStatusLabel()->text(), status);
    QCOMPARE(view.updateStatusLabel()->tint().role, failed ? Theme::Role::red : Theme::Role::secondary);
    QCOMPARE(!view.downloadButton()->isHidden(), offered);
    // Still a single request after the answer: nothing was retried, and the download page was not
    // fetched.
    QCOMPARE(server.requests.size(), 1);
}

void tst_SettingsView::updaterUnreachable() {
    QTcpServer closed;
    // Port 0 lets the system pick a free port. Once the socket is closed nothing listens there, so
    // the connection is refused at once and no time-out is involved.
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    AppStateFixture f;
    f.updateFeed = QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(port));
    f.make();
    const auto shown = shownSettings(f);
    SettingsView& view = *shown;
    click(view.checkNowButton());
    // Only the start is compared, as the rest is the network layer's own wording and may differ
    // between systems.
    QTRY_VERIFY(view.updateStatusLabel()->text().startsWith(QStringLiteral("Couldn't check for updates: ")));
    QTRY_VERIFY(view.checkNowButton()->isEnabled());
    QCOMPARE(view.updateStatusLabel()->tint().role, Theme::Role::red);
}

void tst_SettingsView::updaterSlowFeedEndsWithinItsTimeout() {
    // A feed that drips a byte at a time never stalls long enough for the transfer time-out.
    RawStubHTTPServer server;
    // The 64 bytes at 100 ms each take 6.4 seconds. Each arrives well inside a 600 ms pause, so
    // only a limit on the whole request can end the check in time.
    server.enqueueDrip("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 64\r\n\r\n",
                       QByteArray(64, ' '), std::chrono::milliseconds(100));
    AppStateFixture f;
    f.updateFeed = QUrl(server.base() + feedPath);
    f.updateTimeout = std::chrono::milliseconds(600);
    f.make();
    const auto shown = shownSettings(f);
    SettingsView& view = *shown;
    click(view.checkNowButton());
    QTRY_VERIFY(!view.checkNowButton()->isEnabled());
    // 3 seconds lies between the 0.6 second limit and the 6.4 seconds of the full answer, so
    // waiting for the whole body cannot pass.
    QTRY_VERIFY_WITH_TIMEOUT(view.checkNowButton()->isEnabled(), 3000);
    QCOMPARE(view.updateStatusLabel()->text(), QStringLiteral("Couldn't check for updates: The request timed out."));
}

void tst_SettingsView::updaterOffersTheDownloadPage() {
    PathStubHTTPServer server;
    server.enqueueJson(feedPath, R"({"version":"2.0","downloadPage":"https://example.org/kestavine"})");
    AppStateFixture f;
    f.updateFeed = server.baseURL().resolved(QUrl(feedPath));
    f.make();
    const auto shown = shownSettings(f);
    SettingsView& view = *shown;
    click(view.checkNowButton());
    QTRY_VERIFY(!view.downloadButton()->isHidden());
    click(view.downloadButton());
    // The fixture's browser only records what it is asked to open. The list must hold this one
    // address, so a second opening would fail too.
    QCOMPARE(f.system.browser->requested, QList<QUrl>{QUrl(QStringLiteral("https://example.org/kestavine"))});
}

void tst_SettingsView::diagnosticsText_data() {
    QTest::addColumn<bool>("withTarget");
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<std::optional<QString>>("role");
    QTest::addColumn<bool>("configured");
    QTest::addColumn<std::optional<InsertionResult>>("result");
    QTest::addColumn<QString>("text");
    // The four lines that come first in every row. Their values match the configuration that the
    // test writes into the state.
    const QString fixed = QStringLiteral("Bundle ID: com.example.kestavine\n"
                                         "Firebase Project: demo-test\n"
                                         "Logical Library App ID: kestavine-test\n"
                                         "Sync: Idle\n");
    const std::optional<QString> none;
    const std::optional<InsertionResult> noResult;
    QTest::newRow("no target, no issue, no result")
        << false << none << none << true << noResult << fixed + "Focused App: None\nFocused Role: Unknown";
    QTest::newRow("a target with name and role")
        << true << std::optional<QString>("Editor") << std::optional<QString>("AXTextArea") << true << noResult
        << fixed + "Focused App: Editor\nFocused Role: AXTextArea";
    // A target without a name reads the same as no target, but its role is still shown: the two
    // lines fall back separately.
    QTest::newRow("a target with a role and no name")
        << true << none << std::optional<QString>("AXTextField") << true << noResult
        << fixed + "Focused App: None\nFocused Role: AXTextField";
    // Both optional lines appear, the issue first. The %1 is filled in by the test with the issue
    // text of the state. This is the only row that is not configured.
    QTest::newRow("issue before result")
        << false << none << none << false
        << std::optional(InsertionResult{false, std::nullopt, "Editor didn't take the pasted text. Copy instead.",
                                         InsertionFailureReason::unknown})
        << fixed + "Focused App: None\nFocused Role: Unknown\nConfiguration Issue: %1\n"
                   "Last Insertion: Editor didn't take the pasted text. Copy instead.";
    QTest::newRow("a successful result")
        << false << none << none << true
        << std::optional(InsertionResult{true, InsertionMethod::copiedOnly, "Prompt copied to clipboard.", std::nullopt})
        << fixed + "Focused App: None\nFocused Role: Unknown\nLast Insertion: Prompt copied to clipboard.";
}

void tst_SettingsView::diagnosticsText() {
    QFETCH(bool, withTarget);
    QFETCH(std::optional<QString>, name);
    QFETCH(std::optional<QString>, role);
    QFETCH(bool, configured);
    QFETCH(std::optional<InsertionResult>, result);
    QFETCH(QString, text);
    AppStateFixture f;
    AppState& state = f.make(configured);
    // A fixed configuration; the issue names this machine's folder.
    auto& configuration = const_cast<AppConfiguration&>(state.configuration());
    // Fixed values for the three configured lines, so that the expected text does not depend on
    // the fixture's own configuration.
    configuration.firebase.bundleID = QStringLiteral("com.example.kestavine");
    configuration.firebase.projectID = QStringLiteral("demo-test");
    configuration.logicalLibraryAppID = QStringLiteral("kestavine-test");
    // Done only for the row with a placeholder; in the other rows the state is configured and may
    // have no issue to dereference.
    if (text.contains(QStringLiteral("%1"))) text = text.arg(*state.configurationIssue());
    if (withTarget) state.focusedTarget = target(f, name, role);
    state.lastInsertionResult = result;
    // The text comes from the view state alone, so no widget is needed here.
    SettingsViewState settings(state);
    QCOMPARE(settings.diagnosticsText(), text);
    // Lines are separated by line breaks, not ended by them, so the last one has none whichever
    // optional lines are present.
    QVERIFY(!settings.diagnosticsText().endsWith(QLatin1Char('\n')));
}

void tst_SettingsView::diagnosticsPanel() {
    AppStateFixture f;
    // Not configured, so that the panel has an issue to show beside the result.
    AppState& state = f.make(false);
    state.focusedTarget = target(f, QStringLiteral("Editor"), std::nullopt);
    state.lastInsertionResult = InsertionResult{true, InsertionMethod::accessibility, QStringLiteral("Inserted."), std::nullopt};
    const auto shown = shownSettings(f);
    SettingsView& view = *shown;
    QVERIFY(view.diagnosticsPanel()->isHidden());
    QCOMPARE(view.diagnosticsToggleLabel()->text(), QStringLiteral("Show"));

    click(view.diagnosticsToggle());
    settle(f);
    QVERIFY(!view.diagnosticsPanel()->isHidden());
    QCOMPARE(view.diagnosticsToggleLabel()->text(), QStringLiteral("Hide"));
    QStringList values;
    for (ThemedLabel* label : view.diagnosticValueLabels()) values.append(label->text());
    // The first three values come from the fixture's configuration and are skipped. From index 3
    // on follow sync, focused app and focused role; the role is Unknown because the target has
    // none.
    QCOMPARE(values.mid(3), (QStringList{"Idle", "Editor", "Unknown"}));
    // Selectable with the mouse and nothing else, and plain text, so a value that looks like
    // markup is shown as it is written.
    QCOMPARE(view.diagnosticValueLabels().first()->textInteractionFlags(), Qt::TextSelectableByMouse);
    QCOMPARE(view.diagnosticValueLabels().first()->textFormat(), Qt::PlainText);
    QCOMPARE(view.configurationIssueLabel()->text(), *state.configurationIssue());
    QCOMPARE(view.configurationIssueLabel()->tint().role, Theme::Role::orange);
    QCOMPARE(view.lastResultLabel()->text(), QStringLiteral("Inserted."));
    // A successful result is in the secondary colour; the refused login item above shows the same
    // label in red.
    QCOMPARE(view.lastResultLabel()->tint().role, Theme::Role::secondary);

    // A target that arrives while it is open shows at once.
    state.focusedTarget = target(f, QStringLiteral("Mail"), QStringLiteral("AXTextArea"));
    settle(f);
    // Index 4 is the focused app, after the three configuration values and sync.
    QCOMPARE(view.diagnosticValueLabels()[4]->text(), QStringLiteral("Mail"));

    click(view.diagnosticsToggle());
    settle(f);
    QVERIFY(view.diagnosticsPanel()->isHidden());
    QCOMPARE(view.diagnosticsToggleLabel()->text(), QStringLiteral("Show"));
}

void tst_SettingsView::copyDiagnostics() {
    AppStateFixture f;
    AppState& state = f.make();
    const auto shown = shownSettings(f);
    SettingsView& view = *shown;
    view.state().diagnosticsExpanded = true;
    settle(f);
    // Built when pressed, from the values as they stand then.
    state.focusedTarget = target(f, QStringLiteral("Mail"), QStringLiteral("AXTextArea"));
    // There is deliberately no settle() between the new target and this click. Text gathered from
    // the labels could still lack Mail.
    click(view.copyDiagnosticsButton());
    QCOMPARE(f.clipboardText(), view.state().diagnosticsText());
    QVERIFY(f.clipboardText().contains(QStringLiteral("\nFocused App: Mail\nFocused Role: AXTextArea")));
    // Six lines have five breaks: the four fixed ones, the app and the role. The state is
    // configured and has no result, so neither optional line is added.
    QCOMPARE(f.clipboardText().count(QLatin1Char('\n')), 5);
}

void tst_SettingsView::badDefaultsFileShowsTheDefaults_data() {
    QTest::addColumn<QByteArray>("contents");  // empty: a folder in place of the file
    QTest::newRow("not JSON") << QByteArray("{\"showMenuBarIcon\": fal");
    // This file parses, but its values cannot be used: a string and a number stand where booleans
    // belong, and a plain string where the shortcut's bytes belong.
    QTest::newRow("wrong types") << QByteArray(R"({"showMenuBarIcon":"no","launchAtLoginEnabled":1,)"
                                               R"("preferredInsertionMethod":{"$data":"InRlbGVwYXRoeSI="},)"
                                               R"("preferredShortcut":"⌘K"})");
    QTest::newRow("a folder") << QByteArray();
}

void tst_SettingsView::badDefaultsFileShowsTheDefaults() {
    QFETCH(QByteArray, contents);
    AppStateFixture f;
    const QString path = f.directory.filePath(QStringLiteral("bad/defaults.json"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (contents.isEmpty()) {
        // A folder with the file's name can be neither read nor written as a file, whatever the
        // rights of the user.
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    // The store is built over the new defaults object, so both are replaced, in this order and
    // before make(). Otherwise the state would go on using the fixture's own file.
    f.defaults = std::make_unique<UserDefaults>(path);
    f.preferences = std::make_shared<PreferenceStore>(*f.defaults);
    AppState& state = f.make();
    const auto shown = shownSettings(f);
    SettingsView& view = *shown;
    view.state().diagnosticsExpanded = true;
    settle(f);

    // The number 1 is not taken for true, and in the next line the text "no" is not taken for
    // false. A value of the wrong type counts as absent and the default applies.
    QVERIFY(!view.launchAtLoginSwitch()->isChecked());
    QVERIFY(view.trayIconSwitch()->isChecked());
    QCOMPARE(view.shortcutRecorder()->shortcutLabel()->text(), QStringLiteral("⇧⌘P"));
    QCOMPARE(view.insertionChip()->text(), QStringLiteral("Hybrid"));
    QVERIFY(view.methodRows().first()->isSelected());
    if (contents.isEmpty()) {
        QVERIFY(QFileInfo(path).isDir());
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Showing the settings must leave the file byte for byte as it was; only a change by the
        // user may write.
        QCOMPARE(file.readAll(), contents);
    }

    // A change made then loses nothing of what was there.
    QTest::mouseClick(view.trayIconSwitch(), Qt::LeftButton);
    settle(f);
    QVERIFY(!state.preferences().showMenuBarIcon());
    QVERIFY(!view.trayIconSwitch()->isChecked());
    // When the old contents cannot be parsed, they are kept beside the file under a name that
    // starts this way.
    const QStringList keptAside =
        QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("defaults.json.unreadable-*")}, QDir::Files);
    if (contents.isEmpty()) {
        QVERIFY(QFileInfo(path).isDir());  // left alone; the change lives in memory
    } else if (contents.startsWith(R"({"showMenuBarIcon":"no")")) {
        // The file parsed, so only the changed key is replaced. The others keep their odd values,
        // 1 and "⌘K", and no copy is set aside.
        const QJsonObject written = storedValues(path);
        QCOMPARE(written.value("showMenuBarIcon"), QJsonValue(false));
        QCOMPARE(written.value("launchAtLoginEnabled"), QJsonValue(1));
        QCOMPARE(written.value("preferredShortcut"), QJsonValue(QStringLiteral("⌘K")));
        QVERIFY(keptAside.isEmpty());
    } else {
        // Nothing could be merged into contents that are not JSON. They must survive whole in
        // exactly one copy, while a new file takes the change.
        QCOMPARE(keptAside.size(), 1);
        QFile aside(QFileInfo(path).absolutePath() + QLatin1Char('/') + keptAside.first());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), contents);
        QCOMPARE(storedValues(path).value("showMenuBarIcon"), QJsonValue(false));
    }
}

void tst_SettingsView::reenteringTheRouteStartsAfresh() {
    AppStateFixture f;
    AppState& state = f.make();
    f.signIn();
    MenuBarPickerView picker(state);
    picker.show();
    picker.state().route = PickerPanelRoute::settings;
    settle(f);
    // The same pointer is used after leaving and coming back, so the picker keeps one settings
    // view, and the fresh start has to come from resetting its state.
    SettingsView* settings = picker.settingsView();
    click(settings->diagnosticsToggle());
    settle(f);
    QVERIFY(settings->state().diagnosticsExpanded());
    // Leaves by the back button as a user would; the route is then set again to come back.
    click(picker.settingsBackButton());
    settle(f);
    picker.state().route = PickerPanelRoute::settings;
    settle(f);
    QVERIFY(!settings->state().diagnosticsExpanded());
    // State and widget are both checked: the reset must also have been rendered.
    QVERIFY(settings->diagnosticsPanel()->isHidden());
    QCOMPARE(settings->diagnosticsToggleLabel()->text(), QStringLiteral("Show"));
}

void tst_SettingsView::windowController() {
    AppStateFixture f;
    AppState& state = f.make();
    SettingsWindowController controller;
    // Nothing is built until the first show().
    QVERIFY(!controller.window());
    QVERIFY(!controller.hostingController());

    controller.show(state);
    QVERIFY(controller.window());
    // QPointer turns null when its object is deleted, which lets the lines below tell a destroyed
    // window from one that is merely hidden.
    QPointer<QWidget> first = controller.window();
    QPointer<SettingsView> firstView = controller.hostingController();
    QVERIFY(firstView);
    // The minimum equals the size the window snapshots are taken at, so it cannot be made smaller
    // than that layout.
    QCOMPARE(first->minimumSize(), QSize(720, 540));
    QVERIFY(first->isVisible());
    controller.show(state);  // shown already: the same window
    // A second show() must not build another window, or the first would be left open without an
    // owner that knows it.
    QCOMPARE(controller.window(), first.data());

    first->close();
    // Polled, because the window may be let go only when the event loop runs after close().
    QTRY_VERIFY(!controller.window());
    QVERIFY(!controller.hostingController());
    // The window is really destroyed, and its view with it. Reopening therefore starts with a new
    // view and keeps nothing of the old one's state.
    QTRY_VERIFY(!first);
    QVERIFY(!firstView);

    controller.show(state);  // a new window and a new view
    // The controller can be used again after a close; its pointers are filled once more.
    QVERIFY(controller.window());
    QVERIFY(controller.hostingController());
}

QTEST_MAIN(tst_SettingsView)
#include "tst_SettingsView.moc"
