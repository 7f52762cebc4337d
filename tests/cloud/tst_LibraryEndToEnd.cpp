// The library route as a user goes through it, against the Firestore and Authentication
// emulators and the desktop's clipboard: signed in with Google (the token endpoint stubbed, the
// identity service the emulator's), the library synced from Firestore, a prompt shared from its
// row (the link is on the clipboard as other applications read it, the public document exists)
// and a prompt with placeholders copied through Fill & Copy.
#include "Services/Library/FirestoreRESTClient.h"
#include "Services/Library/LibraryStore.h"
#include "System/linux/LinuxSystem.h"
#include "UI/Common/ShareButton.h"
#include "UI/Common/MaterialLineEdit.h"
#include "UI/Library/LibraryBrowserView.h"
#include "UI/Library/LibraryFillOverlay.h"
#include "UI/Library/LibraryResultsPane.h"
#include "UI/Library/LibraryRowView.h"
#include "support/AppStateFixture.h"
#include "support/DesktopClipboard.h"
#include "support/EmulatorSession.h"
#include "support/EmulatorREST.h"

#include "UI/Picker/MenuBarPickerView.h"
#include "UI/Picker/PickerViewState.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

namespace {
const QString libraryID = QStringLiteral("kestavine-test");
QJsonObject str(const QString& s) { return {{QStringLiteral("stringValue"), s}}; }

// Keys as the application hands them to the focused field, through the shortcut check first.
// QTest's own key events (spontaneous, without a native key code) were seen to type nothing into
// a line edit under this X11 desktop.
void press(QWidget* widget, int key, const QString& text) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &up);
}
void type(QWidget* widget, const QString& text) {
    for (const QChar c : text) press(widget, c.isLetter() ? Qt::Key(c.toUpper().unicode()) : Qt::Key_Space, QString(c));
}

QString clipboardAsOthersReadIt() {
    return QString::fromUtf8(DesktopClipboard::served("CLIPBOARD").value("UTF8_STRING"));
}
} // namespace

class tst_LibraryEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void shareAPromptAndFillAndCopyAnother();
};

void tst_LibraryEndToEnd::initTestCase() {
    KESTAVINE_REQUIRE_EMULATOR("firestore");
    KESTAVINE_REQUIRE_EMULATOR("auth");
    AuthTestSupport::resetAuthEmulator();
    EmulatorREST::resetFirestore();
}

void tst_LibraryEndToEnd::shareAPromptAndFillAndCopyAnother() {
    // The account: the real service, signed in through the web sheet.
    EmulatorSession session;
    session.signIn(QStringLiteral("google-library-1"), QStringLiteral("lin@example.com"), QStringLiteral("Lin"));
    const std::shared_ptr<AuthService> account = session.service;
    QVERIFY2(account->currentUser.get(), qPrintable(account->authErrorMessage.get().value_or(QString())));
    const QString uid = account->currentUser.get()->uid;

    // The user's library in Firestore.
    const QString base = QStringLiteral("artifacts/") + libraryID + QStringLiteral("/users/") + uid;
    EmulatorREST::seed(
        {{base + QStringLiteral("/categories/c1"), {{QStringLiteral("name"), str(QStringLiteral("Writing"))}}},
         {base + QStringLiteral("/prompts/p1"),
          {{QStringLiteral("title"), str(QStringLiteral("Status update"))},
           {QStringLiteral("text"), str(QStringLiteral("This week we shipped the library."))},
           {QStringLiteral("categoryId"), str(QStringLiteral("c1"))}}},
         {base + QStringLiteral("/prompts/p2"),
          {{QStringLiteral("title"), str(QStringLiteral("Thank-you note"))},
           {QStringLiteral("text"), str(QStringLiteral("Dear {{name}}, thank you for {{gift}}. {{name}}, see you soon."))},
           {QStringLiteral("categoryId"), str(QStringLiteral("c1"))},
           {QStringLiteral("order"), QJsonObject{{QStringLiteral("integerValue"), QStringLiteral("1")}}}}}});

    // The hub over the real account, library store and desktop clipboard; the rest is fake.
    AppStateFixture f;
    f.authService = account;
    Endpoints endpoints;
    endpoints.firestore = QUrl(EmulatorREST::firestoreBase());
    f.libraryStore = std::make_shared<LibraryStore>(std::make_shared<FirestoreRESTClient>(endpoints, QStringLiteral("demo-test")),
                                                    account, libraryID, QUrl(QStringLiteral("https://kestavine.app/")));
    f.pasteboardRole = LinuxSystem::shared().pasteboard;
    AppState& state = f.make();
    QTRY_VERIFY_WITH_TIMEOUT(state.libraryStore().currentSyncState().isSynced(), 20000);

    MenuBarPickerView view(state);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.state().route = PickerPanelRoute::library;
    LibraryResultsPane* pane = view.libraryView()->resultsPane();
    QTRY_VERIFY(pane->row(QStringLiteral("prompt:p1")) && pane->row(QStringLiteral("prompt:p2")));

    // Share the first prompt from its row.
    QTest::mouseClick(pane->row(QStringLiteral("prompt:p1"))->shareButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(state.shareConfirmation().has_value(), 20000);
    QTRY_VERIFY(!view.state().sharingTargetID());
    const QUrl link = state.shareConfirmation()->url;
    QCOMPARE(link.host(), QStringLiteral("kestavine.app"));
    QCOMPARE(link.path(), QStringLiteral("/public"));
    QTRY_COMPARE_WITH_TIMEOUT(clipboardAsOthersReadIt(), link.toString(QUrl::FullyEncoded), 5000);
    const QString shareID = QUrlQuery(link).queryItemValue(QStringLiteral("promptId"));
    QVERIFY(!shareID.isEmpty());
    const QJsonObject document = EmulatorREST::readDocument(QStringLiteral("artifacts/") + libraryID +
                                                            QStringLiteral("/public/data/sharedPrompts/") + shareID);
    QVERIFY2(!document.isEmpty(), qPrintable(shareID));
    const QJsonObject fields = document.value(QStringLiteral("fields")).toObject();
    QCOMPARE(fields.value(QStringLiteral("title")).toObject().value(QStringLiteral("stringValue")).toString(),
             QStringLiteral("Status update"));
    QVERIFY(view.shareBanner());
    QVERIFY(pane->row(QStringLiteral("prompt:p1"))->shareButton()->isEnabled());

    // Fill & Copy the second.
    QTest::mouseClick(pane->row(QStringLiteral("prompt:p2"))->copyButton(), Qt::LeftButton);
    LibraryFillOverlay* overlay = view.libraryView()->fillOverlay();
    QTRY_VERIFY(overlay->isVisible());
    QCOMPARE(overlay->fieldNames(), (QStringList{QStringLiteral("name"), QStringLiteral("gift")}));
    type(overlay->fields()[0], QStringLiteral("Ada"));
    type(overlay->fields()[1], QStringLiteral("the book"));
    press(overlay->fields()[1], Qt::Key_Return, QStringLiteral("\r"));
    QTRY_VERIFY(!overlay->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(clipboardAsOthersReadIt(), QStringLiteral("Dear Ada, thank you for the book. Ada, see you soon."),
                              5000);
    QCOMPARE(state.lastInsertionResult()->message, QStringLiteral("Prompt copied to clipboard."));
}

QTEST_MAIN(tst_LibraryEndToEnd)
#include "tst_LibraryEndToEnd.moc"
