/*
 * Exercises AccessibilityService in three areas: inserting text into a focused field, telling
 * password fields from others, and building the target that describes where the focus is. Fakes
 * for accessibility, workspace and time replace the desktop, and the service shares them with the
 * test, so a test can still change them after init(). Qt Test runs init() before each test
 * function and each data row, so no row sees what another left behind. A test prepares a
 * FakeAccessibleElement or the workspace, calls the service, then compares the result with the
 * text, selection writes and call log the element holds. One test bypasses the service and checks
 * a text conversion of AtspiElement directly.
 */
#include "Services/Delivery/AccessibilityService.h"
#include "Utilities/VirtualTime.h"
#include "support/FakeAccessibility.h"
#include "support/FakeWorkspace.h"
#include "System/linux/AtspiElement.h"

#include <QTest>

// Registers the optional as a metatype so that it can be a table column. addColumn and QFETCH must
// name exactly the same type, because QTest aborts the run when they differ.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<TextRange>)

class tst_AccessibilityService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void splicesAtTheSelection_data();
    void splicesAtTheSelection();
    void believesOnlyWhatTheFieldShows_data();
    void believesOnlyWhatTheFieldShows();
    void readsGeckoTextAsTheFieldHoldsIt_data();
    void readsGeckoTextAsTheFieldHoldsIt();
    void refusesWithoutAnyWrite_data();
    void refusesWithoutAnyWrite();
    void recognisesPasswordFields_data();
    void recognisesPasswordFields();
    void capturesTheFocusedElement();
    void capturesInsideTheFrontmostApplicationWithoutFocusEvents();
    void capturesNothingWithoutFocus();
    void fallsBackToTheFrontmostApplicationsProcess();
    void buildsApplicationTargetsWithoutAsking();

private:
    std::shared_ptr<FakeAccessibility> accessibility;
    std::shared_ptr<FakeWorkspace> workspace;
    std::shared_ptr<VirtualTime> time;
    std::unique_ptr<AccessibilityService> service;
    // init() creates this application but doesn't give it to the workspace. A capture can find it
    // only after a test makes it frontmost, adds it under its process id or passes it in.
    std::shared_ptr<FakeRunningApplication> editor;

    // Wraps the element in a target without going through a capture. Role and subrole are read
    // from the element here, so a test must set them before this call. The element itself goes in
    // as a shared pointer, which lets the test see what the service writes to it.
    std::shared_ptr<FocusedTarget> targetFor(std::shared_ptr<FakeAccessibleElement> element) {
        return std::make_shared<FocusedTarget>(4242, std::nullopt, std::nullopt, nullptr, element, element->roleValue,
                                               element->subroleValue, QDateTime());
    }
};

void tst_AccessibilityService::init() {
    accessibility = std::make_shared<FakeAccessibility>();
    workspace = std::make_shared<FakeWorkspace>();
    time = std::make_shared<VirtualTime>();
    service = std::make_unique<AccessibilityService>(accessibility, workspace, time);
    editor = std::make_shared<FakeRunningApplication>(4242, QStringLiteral("Editor"), QStringLiteral("Text Editor"));
}

void tst_AccessibilityService::splicesAtTheSelection_data() {
    QTest::addColumn<std::optional<QString>>("value");
    QTest::addColumn<std::optional<TextRange>>("selection");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The collapsed selection expected after the insertion. An empty optional means that the
    // service must not write a selection at all.
    QTest::addColumn<std::optional<TextRange>>("caret");

    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    using R = std::optional<TextRange>;
    using S = std::optional<QString>;
    // Location and length count UTF-16 units. The new caret is the insertion point plus the length
    // of the inserted text, here 1 + 1 = 2.
    QTest::newRow("caret between letters") << S("ab") << R({1, 0}) << "X" << "aXb" << R({2, 0});
    // The emoji fills units 0 and 1, so "x" is unit 2. Counting whole characters instead would
    // look for "x" at 1 and cut the emoji in half.
    QTest::newRow("replaces the letter after an emoji") << S(emoji + "x") << R({2, 1}) << "Y" << emoji + "Y" << R({3, 0});
    // The inserted text is two units long as well, so the caret ends at 2 + 2 = 4.
    QTest::newRow("inserts after an emoji") << S(emoji + "x") << R({2, 0}) << emoji << emoji + emoji + "x" << R({4, 0});
    // The length is cut to what the field holds: from location 1 only "bc" is left, so 10 becomes
    // 2.
    QTest::newRow("selection reaching past the end") << S("abc") << R({1, 10}) << "X" << "aX" << R({2, 0});
    // The caret follows the text where it actually went, not the reported location.
    QTest::newRow("selection starting past the end appends") << S("abc") << R({10, 2}) << "X" << "abcX" << R({4, 0});
    QTest::newRow("negative length counts as nothing") << S("abc") << R({1, -5}) << "X" << "aXbc" << R({2, 0});
    // Only the location is raised to 0; the length of 1 still counts, so "a" is replaced. Working
    // out the end from the raw location, -3 + 1 = -2, would remove nothing and give "Xabc".
    QTest::newRow("negative location counts as the start") << S("abc") << R({-3, 1}) << "X" << "Xbc" << R({1, 0});
    // 2^40 doesn't fit in 32 bits. Narrowed to a 32-bit integer it would become 0 and put the text
    // at the front, so the clamping has to be done on the 64-bit value.
    QTest::newRow("huge location") << S("ab") << R({qint64(1) << 40, 0}) << "X" << "abX" << R({3, 0});
    // Without a selection there is no place to splice at, so the new text becomes the whole value
    // and no caret is written.
    QTest::newRow("no selection replaces everything") << S("abc") << R() << "X" << "X" << R();
    // A selection is of no use without the text it refers to, so this row behaves like the one
    // without a selection.
    QTest::newRow("no readable value replaces everything") << S() << R({1, 0}) << "X" << "X" << R();
}

void tst_AccessibilityService::splicesAtTheSelection() {
    QFETCH(std::optional<QString>, value);
    QFETCH(std::optional<TextRange>, selection);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(std::optional<TextRange>, caret);
    auto element = std::make_shared<FakeAccessibleElement>();
    element->text = value;
    element->selection = selection;
    QVERIFY(service->insertText(text, *targetFor(element)));
    QCOMPARE(element->text, std::optional<QString>(expected));
    // Comparing the whole list also proves that the selection is written exactly once, not just
    // that the last write was right.
    if (caret)
        QCOMPARE(element->selectionWrites, QList<TextRange>{*caret});
    else
        QVERIFY(element->selectionWrites.isEmpty());
}

namespace {
// How the fake field reacts to a write: it takes the text as written, keeps the old text, or takes
// the text with its line breaks removed.
enum class FieldShows { theWrite, nothing, withoutLineBreaks };
}
// Has to stand at global scope, outside the unnamed namespace, and before the first addColumn that
// uses the type.
Q_DECLARE_METATYPE(FieldShows)

void tst_AccessibilityService::believesOnlyWhatTheFieldShows_data() {
    QTest::addColumn<std::optional<TextRange>>("selection");
    QTest::addColumn<FieldShows>("shows");
    QTest::addColumn<bool>("believed");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("valueWrites");
    using R = std::optional<TextRange>;
    // "X\nY" goes in at location 1 of "ab". The field then reads "aX\nYb", just what was written,
    // so one write is enough.
    QTest::newRow("the write shows") << R({1, 0}) << FieldShows::theWrite << true << "aX\nYb" << 1;
    // The field still reads "ab" after the write, so insertText reports false. There is nothing to
    // put back, hence no second write.
    QTest::newRow("done, and nothing changed") << R({1, 0}) << FieldShows::nothing << false << "ab" << 1;
    // Pasting after a half-taken write would give the text twice: the old text goes back first.
    QTest::newRow("changed to something else") << R({1, 0}) << FieldShows::withoutLineBreaks << false << "ab" << 2;
    // The same check applies when the whole value is replaced: an accepted write that leaves the
    // old text in place counts as a failure.
    QTest::newRow("whole value, and nothing changed") << R() << FieldShows::nothing << false << "ab" << 1;
    QTest::newRow("whole value shows") << R() << FieldShows::theWrite << true << "X\nY" << 1;
}

void tst_AccessibilityService::believesOnlyWhatTheFieldShows() {
    QFETCH(std::optional<TextRange>, selection);
    QFETCH(FieldShows, shows);
    QFETCH(bool, believed);
    QFETCH(QString, field);
    QFETCH(int, valueWrites);
    auto element = std::make_shared<FakeAccessibleElement>();
    element->text = QStringLiteral("ab");
    element->selection = selection;
    // The element keeps this function beyond the statement, so the mode is captured by value. Each
    // branch has to yield a QString for the return type to be deduced, and the line breaks are
    // removed from a copy because the written text is const.
    element->fieldAfterWrite = [shows](const QString& written, const QString& before) {
        switch (shows) {
        case FieldShows::nothing: return before;
        case FieldShows::withoutLineBreaks: return QString(written).remove(QLatin1Char('\n'));
        case FieldShows::theWrite: break;
        }
        return written;
    };
    QCOMPARE(service->insertText(QStringLiteral("X\nY"), *targetFor(element)), believed);
    QCOMPARE(element->text, std::optional<QString>(field));
    // A count of 2 stands for the attempted write plus the one that restores "ab". The restored
    // text has no line break, so the field takes it unchanged.
    QCOMPARE(element->calls.count(QStringLiteral("setValue")), valueWrites);
    // The caret moves only after a write that showed.
    QCOMPARE(element->selectionWrites.isEmpty(), !believed || !selection);
}

// Pairs the text as the accessibility side reports it with the text the field really holds. The
// extra U+FEFF units would shift each later offset, while selections refer to the real text.
void tst_AccessibilityService::readsGeckoTextAsTheFieldHoldsIt_data() {
    QTest::addColumn<QString>("accessible");
    QTest::addColumn<QString>("field");
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString thumb = QString::fromUtf8("\xF0\x9F\x91\x8D");
    const QString tone = QString::fromUtf8("\xF0\x9F\x8F\xBD");
    const QChar placeholder(0xFEFF);
    QTest::newRow("no emoji") << "plain" << "plain";
    QTest::newRow("one emoji") << "x" + grin + placeholder + "y" << "x" + grin + "y";
    // A toned emoji is two characters outside the BMP, each followed by its own placeholder, so
    // both placeholders have to go.
    QTest::newRow("emoji with a skin tone") << thumb + placeholder + tone + placeholder << thumb + tone;
    // The text ends right after the emoji, so looking for a placeholder must not read past the
    // end.
    QTest::newRow("emoji at the end without its placeholder") << "a" + grin << "a" + grin;
    // Only the placeholder right after a character outside the BMP is the toolkit's own.
    QTest::newRow("a zero-width no-break space of the user's") << QString("a") + placeholder + "b" << QString("a") + placeholder + "b";
    // One emoji accounts for one placeholder. The second U+FEFF belongs to the text and has to
    // stay, so the removal must not repeat at the same spot.
    QTest::newRow("the user's after an emoji's placeholder")
        << grin + placeholder + placeholder << grin + placeholder;
}

void tst_AccessibilityService::readsGeckoTextAsTheFieldHoldsIt() {
    QFETCH(QString, accessible);
    QFETCH(QString, field);
    QCOMPARE(AtspiElement::withoutGeckoPlaceholders(accessible), field);
}

void tst_AccessibilityService::refusesWithoutAnyWrite_data() {
    QTest::addColumn<std::optional<bool>>("settable");
    QTest::addColumn<std::optional<QString>>("subrole");
    QTest::addColumn<bool>("valueAccepted");
    QTest::addColumn<bool>("expected");
    QTest::newRow("not settable") << std::optional<bool>(false) << std::optional<QString>() << true << false;
    // An unknown answer is treated like a "no": the service writes only when the element says that
    // it is settable.
    QTest::newRow("settable unknown") << std::optional<bool>() << std::optional<QString>() << true << false;
    // This field is settable and would accept the value, so only the subrole can be the cause of
    // the refusal.
    QTest::newRow("password field") << std::optional<bool>(true) << std::optional<QString>("AXSecureTextField") << true << false;
    // The earlier conditions all pass here, so the false result comes from the element turning
    // down the value.
    QTest::newRow("write refused") << std::optional<bool>(true) << std::optional<QString>() << false << false;
}

void tst_AccessibilityService::refusesWithoutAnyWrite() {
    QFETCH(std::optional<bool>, settable);
    QFETCH(std::optional<QString>, subrole);
    QFETCH(bool, valueAccepted);
    QFETCH(bool, expected);
    auto element = std::make_shared<FakeAccessibleElement>();
    element->text = QStringLiteral("keep");
    element->settable = settable;
    element->subroleValue = subrole;
    element->acceptsValue = valueAccepted;
    QCOMPARE(service->insertText(QStringLiteral("X"), *targetFor(element)), expected);
    QCOMPARE(element->text, std::optional<QString>(QStringLiteral("keep")));
    QVERIFY(element->selectionWrites.isEmpty());
    // Only the password row has a subrole. For it the call log must be empty, so the decision has
    // to come from the target's stored role and subrole before the service makes a logged call on
    // the element.
    if (subrole) QVERIFY(element->calls.isEmpty());
}

void tst_AccessibilityService::recognisesPasswordFields_data() {
    QTest::addColumn<std::optional<QString>>("role");
    QTest::addColumn<std::optional<QString>>("subrole");
    QTest::addColumn<bool>("secure");
    using S = std::optional<QString>;
    QTest::newRow("secure subrole") << S("AXTextField") << S("AXSecureTextField") << true;
    // The role alone is enough, even without a subrole, and the word may sit anywhere inside it.
    QTest::newRow("role containing secure") << S("MySecureBox") << S() << true;
    // The comparison ignores case and looks inside the string, in the subrole as well as in the
    // role.
    QTest::newRow("subrole containing SECURE") << S("AXTextField") << S("xSECUREx") << true;
    QTest::newRow("plain text field") << S("AXTextField") << S() << false;
    QTest::newRow("application") << S("AXApplication") << S() << false;
    // With neither role nor subrole known, the target counts as not secure.
    QTest::newRow("nothing known") << S() << S() << false;
}

void tst_AccessibilityService::recognisesPasswordFields() {
    QFETCH(std::optional<QString>, role);
    QFETCH(std::optional<QString>, subrole);
    QFETCH(bool, secure);
    // The target has no element, so isSecureField must work from the stored strings alone.
    const FocusedTarget target(1, std::nullopt, std::nullopt, nullptr, nullptr, role, subrole, QDateTime());
    QCOMPARE(AccessibilityService::isSecureField(target), secure);
}

void tst_AccessibilityService::capturesTheFocusedElement() {
    auto element = std::make_shared<FakeAccessibleElement>();
    element->roleValue = QStringLiteral("AXTextArea");
    accessibility->focused = element;
    workspace->applications.insert(4242, editor);
    workspace->frontmost = editor;
    workspace->active = 77;
    auto target = service->captureFocusedTarget();
    QVERIFY(target);
    QCOMPARE(target->pid, 4242);
    QCOMPARE(target->application, std::shared_ptr<RunningApplication>(editor));
    QCOMPARE(target->bundleID, std::optional<QString>(QStringLiteral("Editor")));
    QCOMPARE(target->applicationName, std::optional<QString>(QStringLiteral("Text Editor")));
    QCOMPARE(target->role, std::optional<QString>(QStringLiteral("AXTextArea")));
    QCOMPARE(target->subrole, std::optional<QString>());
    // The capture time comes from the injected clock, which is why an exact comparison can hold.
    QCOMPARE(target->capturedAt, time->now());
    // The window id is the workspace's active window, 77 from above.
    QCOMPARE(target->windowID, 77u);
    QCOMPARE(target->element, std::shared_ptr<AccessibleElement>(element));
}

// No element is reported as focused overall here. The service has to look up the frontmost
// application's process id, 4242, and ask for the focus inside that process; passing the
// application explicitly must lead to the same element.
void tst_AccessibilityService::capturesInsideTheFrontmostApplicationWithoutFocusEvents() {
    auto element = std::make_shared<FakeAccessibleElement>();
    workspace->frontmost = editor;
    accessibility->focusedByProcess.insert(4242, element);
    auto target = service->captureFocusedTarget();
    QVERIFY(target);
    QCOMPARE(target->element, std::shared_ptr<AccessibleElement>(element));
    QCOMPARE(service->captureFocusedTarget(editor)->element, std::shared_ptr<AccessibleElement>(element));
}

void tst_AccessibilityService::capturesNothingWithoutFocus() {
    QVERIFY(!service->captureFocusedTarget());
    // Knowing the frontmost application isn't enough: without a focused element the result stays
    // null, whether the application is found or passed in.
    workspace->frontmost = editor;
    QVERIFY(!service->captureFocusedTarget());
    QVERIFY(!service->captureFocusedTarget(editor));
}

void tst_AccessibilityService::fallsBackToTheFrontmostApplicationsProcess() {
    auto element = std::make_shared<FakeAccessibleElement>();
    // The element can't name its process, so the process id has to come from the frontmost
    // application.
    element->pid.reset();
    accessibility->focused = element;
    workspace->frontmost = editor; // not known by process id: it is the fallback application
    auto target = service->captureFocusedTarget();
    QCOMPARE(target->pid, 4242);
    QCOMPARE(target->application, std::shared_ptr<RunningApplication>(editor));

    // With no application to fall back on, the focused element still yields a target. Its process
    // id is 0 and its application is null, so users of a target must be ready for both.
    workspace->frontmost = nullptr;
    target = service->captureFocusedTarget();
    QCOMPARE(target->pid, 0);
    QVERIFY(!target->application);
    QCOMPARE(target->applicationName, std::optional<QString>());
}

void tst_AccessibilityService::buildsApplicationTargetsWithoutAsking() {
    // An application without a bundle id or name. Both must arrive in the target as empty
    // optionals rather than empty strings.
    auto nameless = std::make_shared<FakeRunningApplication>(7, std::nullopt, std::nullopt);
    for (const auto& application : {std::shared_ptr<FakeRunningApplication>(editor), nameless}) {
        auto target = service->applicationFallbackTarget(application);
        QCOMPARE(target->pid, application->pid);
        QCOMPARE(target->bundleID, application->bundleID);
        QCOMPARE(target->applicationName, application->name);
        QCOMPARE(target->role, std::optional<QString>(QStringLiteral("AXApplication")));
        QCOMPARE(target->subrole, std::optional<QString>());
        QVERIFY(!AccessibilityService::isSecureField(*target));
        QVERIFY(!service->isValueSettable(*target));
    }
    // One application element per target and none besides: the two checks inside the loop must not
    // create more.
    QCOMPARE(accessibility->applicationElementsMade, 2);
}

// Runs the tests on a QCoreApplication, so no display is needed. The moc file has to be included
// below because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_AccessibilityService)
#include "tst_AccessibilityService.moc"
