/*
 * Puts the library view into one state per data row and saves it as a light and a dark picture.
 * The setup column lists step names, which states() applies in two groups: changes to the
 * fixture's library come before the view is shown, and changes to the picker's filter, query or
 * actions come after. The view then settles, and the saved pictures are read back to check their
 * size.
 */
#include "support/LibraryFixture.h"
#include "support/WidgetSnapshot.h"

#include "UI/Library/LibraryBrowserView.h"

#include <QImage>

// Renders the library route's states in both palettes into <build>/snapshots, for a person to
// look at; each rendering must at least come out at the panel's size.
class tst_LibrarySnapshots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void states_data();
    void states();
};

void tst_LibrarySnapshots::states_data() {
    QTest::addColumn<QString>("name");
    // Step names joined by commas without spaces, since states() splits on the comma and compares
    // each part exactly. An empty setup leaves the fixture's library as it is.
    QTest::addColumn<QString>("setup");
    QTest::newRow("all items") << "library-all" << "";
    QTest::newRow("a category, sharing its prompt") << "library-category" << "category,sharing";
    QTest::newRow("skills, not ready") << "library-skills" << "skills,unready";
    QTest::newRow("search without matches") << "library-no-match" << "nomatch";
    QTest::newRow("empty library") << "library-empty" << "empty";
    QTest::newRow("copied, feedback") << "library-feedback" << "feedback";
    QTest::newRow("Fill & Copy") << "library-fill" << "fill";
    QTest::newRow("signed out") << "library-signed-out" << "signedout";
    QTest::newRow("right-to-left, emoji, long") << "library-scripts" << "scripts";
}

void tst_LibrarySnapshots::states() {
    QFETCH(QString, name);
    QFETCH(QString, setup);
    const QStringList steps = setup.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Both flags are negated, so a row gets a signed-in account and a ready library unless it
    // names the opposite step.
    LibraryFixture l(!steps.contains(QLatin1String("signedout")), !steps.contains(QLatin1String("unready")));
    l.f.library->shareDelay = std::chrono::milliseconds(5000);
    l.f.library->syncState = SyncState::synced(QDateTime(QDate(2026, 3, 2), QTime(9, 41)));
    if (steps.contains(QLatin1String("empty"))) {
        l.f.library->categoryList.clear();
        l.f.library->promptList.clear();
        l.f.library->skillList.clear();
    }
    if (steps.contains(QLatin1String("scripts"))) {
        l.f.library->promptList.prepend(LibraryFixture::prompt(
            QStringLiteral("p-rtl"), QStringLiteral("رسالة شكر للعميل"),
            QStringLiteral("اكتب رسالة شكر قصيرة للعميل بعد الاجتماع، واذكر الخطوات التالية بوضوح."),
            QStringLiteral("c-writing")));
        l.f.library->promptList.prepend(LibraryFixture::prompt(
            QStringLiteral("p-emoji"), QStringLiteral("🎉 Launch post 🚀 with 👩‍👩‍👧 family"),
            QStringLiteral("Write a launch post 🎉 for {{product}} with three emoji 🚀✨🔥 and a call to action."),
            QStringLiteral("c-writing")));
        // Each prepend goes to the front, so the list ends up as long, emoji, right-to-left, then
        // the fixture's own prompts. The long one has a title of 200000 characters and a body of
        // 1048576.
        l.f.library->promptList.prepend(LibraryFixture::prompt(QStringLiteral("p-long"), QString(200000, QLatin1Char('T')),
                                                               QString(1 << 20, QLatin1Char('b')), QStringLiteral("c-code")));
    }
    l.show();
    if (steps.contains(QLatin1String("category"))) l.picker().libraryFilter = LibraryFilter::category(QStringLiteral("c-writing"));
    if (steps.contains(QLatin1String("skills"))) l.picker().libraryFilter = LibraryFilter::skills();
    if (steps.contains(QLatin1String("nomatch"))) l.picker().libraryQuery = QStringLiteral("zebra");
    // Index 1 needs at least two prompts, so this step cannot be combined with "empty", which
    // clears the list.
    if (steps.contains(QLatin1String("sharing"))) l.picker().sharePrompt(l.f.library->promptList.at(1));
    if (steps.contains(QLatin1String("feedback"))) l.picker().copyPromptFromLibrary(l.f.library->promptList.at(1));
    if (steps.contains(QLatin1String("fill"))) {
        l.picker().copyPromptFromLibrary(l.f.library->promptList.at(0));
        l.picker().setLibraryFillValue(QStringLiteral("name"), QStringLiteral("Ada"));
    }
    l.settle();
    for (const QString& path : WidgetSnapshot::saveLightAndDark(l.view.get(), name)) {
        QVERIFY2(!path.isEmpty(), qPrintable(name));
        // Reading the file back also catches one that cannot be loaded, as a null QImage has size
        // 0 x 0.
        QCOMPARE(QImage(path).size(), QSize(520, 640));
    }
}

QTEST_MAIN(tst_LibrarySnapshots)
#include "tst_LibrarySnapshots.moc"
