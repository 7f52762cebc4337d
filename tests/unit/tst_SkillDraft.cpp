/*
 * Checks a skill draft from plain text rules up to a finished save. The title and the counts are
 * static functions tested on strings alone, while imports and saves go through a draft bound to a
 * signed-in state. An import has its full effect by the time the call returns; a save only starts
 * there and needs settle() or advance() to reach the library. The library's delay and error
 * settings decide how a save goes, and its lists of creates, ids and skills show what came of it.
 */
#include "support/AppStateFixture.h"

#include "UI/Editors/SkillDraft.h"
#include "UI/Editors/SkillFileReader.h"
#include "UI/Editors/StorableText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// The rules of a skill being written: its counts, the suggested title, the import of a file
// (only a regular file of at most 1 MiB of strict UTF-8) and the save.
class tst_SkillDraft : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void suggestedTitle_data();
    void suggestedTitle();
    void detectedStats_data();
    void detectedStats();
    void saveGuard_data();
    void saveGuard();
    void importRules_data();
    void importRules();
    void importReplacesTheTextAndKeepsATypedTitle();
    void importOfAFifoDoesNotWait();
    void saveWritesTheHubAndReports();
    void failedSaveKeepsTheFormForARetry();
    void secondSaveWhileOneRunsDoesNothing();
    void textTheLibraryCannotStoreIsRefused();
    void saveFinishingAfterTheDraftIsGoneCallsNobody();
};

namespace {
// The draft is built from *state, so make() has to run before it. As a member of the derived
// struct it is also destroyed before the fixture underneath it, unless a test resets it earlier.
struct Writing : AppStateFixture {
    std::unique_ptr<SkillDraft> draft;
    QTemporaryDir files;
    Writing() {
        make();
        signIn();
        draft = std::make_unique<SkillDraft>(*state);
    }
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = files.filePath(name);
        QFile file(path);
        // A short write counts as a failure as well. QVERIFY can't be used here, since it returns
        // without a value and this function returns a path. The file is closed when the function
        // returns, so its bytes are in place before a test imports it.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write the fixture file");
        return path;
    }
};
} // namespace

void tst_SkillDraft::suggestedTitle_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::newRow("a first-level heading") << "# Code Review\nCheck it." << "Code Review";
    QTest::newRow("a later second-level heading") << "Some prose first.\n\n## Usage\nMore." << "Usage";
    QTest::newRow("closing hashes go too") << "### Release notes ###" << "Release notes";
    // A heading without words still counts as the heading found: the result is empty, not the
    // fallback.
    QTest::newRow("hashes only: empty") << "####\nbody" << "";
    QTest::newRow("indented heading counts after trimming") << "  \t# Indented\n" << "Indented";
    // Hashes are taken off at both ends only: "# C# tips #" loses the first and the last one and
    // keeps the one after the C.
    QTest::newRow("a hash inside stays") << "# C# tips #" << "C# tips";
    QTest::newRow("no heading: the fallback") << "Just text\nand more" << "fallback";
    QTest::newRow("CRLF line ends") << "intro\r\n# Windows Title\r\nbody\r\n" << "Windows Title";
    // The whole text is one line that begins with "intro", so the hash is not at the start of a
    // line.
    QTest::newRow("a lone CR is no line break") << "intro\r# Not a heading" << "fallback";
}

void tst_SkillDraft::suggestedTitle() {
    QFETCH(QString, text);
    QFETCH(QString, title);
    QCOMPARE(SkillDraft::suggestedTitle(text, QStringLiteral("fallback")), title);
}

void tst_SkillDraft::detectedStats_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stats");
    // Even an empty text has one line, so the line count doesn't go below 1.
    QTest::newRow("empty") << "" << QStringLiteral("0 words \u2022 1 lines");
    // The two newlines add nothing, because white space around the text is not counted as lines.
    QTest::newRow("white space only") << " \n\t\n " << QStringLiteral("0 words \u2022 1 lines");
    QTest::newRow("a trailing newline adds no line") << "one two\n" << QStringLiteral("2 words \u2022 1 lines");
    QTest::newRow("an empty line inside counts") << "one two\n\nthree" << QStringLiteral("3 words \u2022 3 lines");
    QTest::newRow("CRLF counts like LF") << "one two\r\n\r\nthree\r\n" << QStringLiteral("3 words \u2022 3 lines");
    // U+00A0 is the no-break space and U+3000 the ideographic space; splitting at ASCII blanks
    // alone would give one word.
    QTest::newRow("unicode spaces split words") << QStringLiteral("a\u00a0b\u3000c") << QStringLiteral("3 words \u2022 1 lines");
}

void tst_SkillDraft::detectedStats() {
    QFETCH(QString, text);
    QFETCH(QString, stats);
    QCOMPARE(SkillDraft::detectedStats(text), stats);
}

void tst_SkillDraft::saveGuard_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("saving");
    QTest::addColumn<bool>("canSave");
    QTest::newRow("both there") << "Review" << "Check" << false << true;
    QTest::newRow("blank title") << " \n" << "Check" << false << false;
    QTest::newRow("blank text") << "Review" << "\n\t " << false << false;
    QTest::newRow("while saving") << "Review" << "Check" << true << false;
}

void tst_SkillDraft::saveGuard() {
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, saving);
    QFETCH(bool, canSave);
    Writing w;
    w.draft->title = title;
    w.draft->text = text;
    // Sets the flag directly, which gives the state of a running save without starting one.
    w.draft->isSaving = saving;
    QCOMPARE(w.draft->canSave(), canSave);
    // Called even where canSave() is false: saveSkill() has to hold the guard itself and not rely
    // on its caller to ask first. The empty callback must be accepted too.
    w.draft->saveSkill({});
    w.settle();
    QCOMPARE(w.library->creates.size(), canSave ? 1 : 0);
}

void tst_SkillDraft::importRules_data() {
    // The name also says what to set up: a trailing "/" makes a folder, a trailing "!" creates
    // nothing, a leading "/" is used as a path as it stands, and anything else is written with the
    // given bytes.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");    // what the draft holds afterwards
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("title");
    // The size limit is inclusive: a file of exactly this many bytes is imported and one more byte
    // is refused. Taking the size from the reader keeps both rows at the edge if the limit moves,
    // though the message names 1 MiB.
    const QByteArray mib(SkillFileReader::maximumSize, 'a');
    QTest::newRow("markdown with a heading") << "review.md" << QByteArray("# Code Review\nCheck it.\n") << "# Code Review\nCheck it.\n"
                                            << "Imported review.md." << "Code Review";
    QTest::newRow("no heading: the name without its last extension") << "notes.v2.txt" << QByteArray("plain")
                                                                      << "plain" << "Imported notes.v2.txt." << "notes.v2";
    // Left in the text, the mark would stand before the hash, and the first line would no longer
    // start as a heading.
    QTest::newRow("a BOM is dropped") << "bom.md" << QByteArray("\xEF\xBB\xBF# Title\n") << "# Title\n" << "Imported bom.md." << "Title";
    QTest::newRow("CRLF kept as it is") << "win.md" << QByteArray("# Win\r\nline\r\n") << "# Win\r\nline\r\n" << "Imported win.md."
                                       << "Win";
    QTest::newRow("exactly 1 MiB") << "big.txt" << mib << QString::fromLatin1(mib) << "Imported big.txt." << "big";
    QTest::newRow("1 MiB and a byte") << "huge.txt" << mib + 'a' << "typed"
                                      << "Couldn't import that file: \"huge.txt\" is larger than 1 MiB." << "";
    QTest::newRow("empty") << "empty.md" << QByteArray() << "typed" << "Couldn't import that file: \"empty.md\" is empty." << "";
    QTest::newRow("invalid UTF-8") << "latin1.txt" << QByteArray("caf\xE9") << "typed"
                                   << "Couldn't import that file: \"latin1.txt\" isn't UTF-8 text." << "";
    // E2 82 are the first two bytes of a three-byte sequence. No byte here is wrong by itself, so
    // the error shows only when the decoder is asked about its state at the end of the input.
    QTest::newRow("a cut-off sequence at the end") << "cut.txt" << QByteArray("ok \xE2\x82") << "typed"
                                                   << "Couldn't import that file: \"cut.txt\" isn't UTF-8 text." << "";
    // These bytes would decode to U+D800, a surrogate, which UTF-8 does not allow.
    QTest::newRow("an encoded surrogate") << "surrogate.txt" << QByteArray("\xED\xA0\x80") << "typed"
                                          << "Couldn't import that file: \"surrogate.txt\" isn't UTF-8 text." << "";
    // The length is given because the bytes contain zeros, and without it QByteArray would stop at
    // the first one.
    QTest::newRow("UTF-16 with its BOM") << "utf16.txt" << QByteArray("\xFF\xFEh\0i\0", 6) << "typed"
                                         << "Couldn't import that file: \"utf16.txt\" isn't UTF-8 text." << "";
    QTest::newRow("a folder") << "folder.md/" << QByteArray() << "typed"
                              << "Couldn't import that file: \"folder.md\" is a folder, not a text file." << "";
    QTest::newRow("a missing file") << "missing.md!" << QByteArray() << "typed"
                                    << "Couldn't import that file: \"missing.md\" doesn't exist." << "";
    // Reading /dev/zero never comes to an end, so it has to be refused for its type and not for
    // its size or content.
    QTest::newRow("a device") << "/dev/zero" << QByteArray() << "typed"
                              << "Couldn't import that file: \"zero\" isn't a regular file." << "";
}

void tst_SkillDraft::importRules() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, status);
    QFETCH(QString, title);
    Writing w;
    // Gives the refused rows something to keep: their expected text is "typed". The title stays
    // empty so that an import can fill it.
    w.draft->text = QStringLiteral("typed");
    QString path;
    if (name.startsWith(u'/')) {
        path = name;
    } else if (name.endsWith(u'/')) {
        path = w.files.filePath(name.chopped(1));
        QVERIFY(QDir().mkdir(path));
    } else if (name.endsWith(u'!')) {
        path = w.files.filePath(name.chopped(1));
    } else {
        path = w.write(name, bytes);
    }
    w.draft->importSkillFile(path);
    QCOMPARE(w.draft->text(), text);
    // No row expects an empty status, so a missing message fails here, before the next check
    // dereferences it.
    QCOMPARE(w.draft->statusMessage() ? w.draft->statusMessage()->text : QString(), status);
    const bool imported = status.startsWith(QLatin1String("Imported"));
    QCOMPARE(w.draft->statusMessage()->isError, !imported);
    QCOMPARE(w.draft->title(), title);
    QCOMPARE(w.draft->sourceFilename(), imported ? std::optional<QString>(QFileInfo(path).fileName()) : std::nullopt);
}

void tst_SkillDraft::importReplacesTheTextAndKeepsATypedTitle() {
    Writing w;
    w.draft->title = QStringLiteral("My own title");
    w.draft->text = QStringLiteral("typed before");
    w.draft->importSkillFile(w.write(QStringLiteral("a.md"), "# Heading\nbody"));
    QCOMPARE(w.draft->title(), QStringLiteral("My own title"));
    QCOMPARE(w.draft->text(), QStringLiteral("# Heading\nbody"));
    QCOMPARE(w.draft->sourceFilename(), std::optional<QString>(QStringLiteral("a.md")));
    // A failed import later leaves everything as it was, the file name included.
    w.draft->importSkillFile(w.write(QStringLiteral("bad.md"), "\xC3"));
    // The single byte C3 opens a two-byte sequence that is never finished, so the file is not
    // UTF-8.
    QCOMPARE(w.draft->text(), QStringLiteral("# Heading\nbody"));
    QCOMPARE(w.draft->sourceFilename(), std::optional<QString>(QStringLiteral("a.md")));
    QVERIFY(w.draft->statusMessage()->isError);
    // Nothing chosen: nothing happens.
    w.draft->importSkillFile(QString());
    // The message left by bad.md is still an error; an empty path must not clear it.
    QVERIFY(w.draft->statusMessage()->isError);
}

void tst_SkillDraft::importOfAFifoDoesNotWait() {
    Writing w;
    const QString path = w.files.filePath(QStringLiteral("pipe.md"));
    // Opening a FIFO for reading normally blocks until something opens it for writing, so a reader
    // that opens it like a plain file would hang here.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QElapsedTimer timer;
    timer.start();
    w.draft->importSkillFile(path); // no writer will ever come
    // Catches an import that waits for a while and then gives up; one that blocks for good would
    // not get this far.
    QVERIFY(timer.elapsed() < 5000);
    QCOMPARE(w.draft->statusMessage()->text, QStringLiteral("Couldn't import that file: \"pipe.md\" isn't a regular file."));
    // A link to a regular file is read through.
    const QString target = w.write(QStringLiteral("real.md"), "# Real");
    const QString link = w.files.filePath(QStringLiteral("link.md"));
    QVERIFY(QFile::link(target, link));
    w.draft->importSkillFile(link);
    // The title was still empty after the refused FIFO. "Real" comes from the heading in the
    // target; had no heading been read, the name of the link would have given "link".
    QCOMPARE(w.draft->title(), QStringLiteral("Real"));
}

void tst_SkillDraft::saveWritesTheHubAndReports() {
    Writing w;
    // Filled in beforehand so that the check at the end can see the save clear it.
    w.state->query = QStringLiteral("q");
    w.draft->importSkillFile(w.write(QStringLiteral(" spaced .md"), "# Review\n\n  body  \n"));
    w.draft->title = QStringLiteral("  Review  ");
    int saved = 0;
    w.library->createDelay = std::chrono::milliseconds(100);
    w.draft->saveSkill([&] { ++saved; });
    // The flag is up as soon as the call returns, before any time has passed; this is what stops a
    // second save started right after it.
    QVERIFY(w.draft->isSaving());
    // The "Imported" message from above goes away when the save starts.
    QVERIFY(!w.draft->statusMessage());
    w.advance(100);
    // The parts are title, text and file name. The title is trimmed, the text loses only the white
    // space at its end and keeps the indent before "body", and the file name keeps its leading
    // space.
    QCOMPARE(w.library->creates, QStringList{QStringLiteral("skill:Review:# Review\n\n  body: spaced .md")});
    QCOMPARE(saved, 1);
    QVERIFY(!w.draft->isSaving());
    QCOMPARE(w.state->query(), QString());
    QCOMPARE(w.state->selectedSkillID(), std::optional<QString>(w.library->skillList.front().id));
}

void tst_SkillDraft::failedSaveKeepsTheFormForARetry() {
    Writing w;
    w.draft->title = QStringLiteral("Review");
    w.draft->text = QStringLiteral("Check");
    w.library->createError = QStringLiteral("Your Kestavine session expired. Please sign in again.");
    int saved = 0;
    w.draft->saveSkill([&] { ++saved; });
    w.settle();
    QCOMPARE(saved, 0);
    QCOMPARE(w.draft->statusMessage(),
             std::optional<SkillEditorStatusMessage>(SkillEditorStatusMessage{*w.library->createError, true}));
    QCOMPARE(w.draft->title(), QStringLiteral("Review"));
    QCOMPARE(w.draft->text(), QStringLiteral("Check"));
    // Being able to save again shows that the failure also took the saving flag back.
    QVERIFY(w.draft->canSave());
    w.library->createError.reset();
    w.draft->saveSkill([&] { ++saved; });
    w.settle();
    QCOMPARE(saved, 1);
    // Both attempts carry the same id. With a new id for each try, an attempt that was stored but
    // reported as failed would leave the skill there twice.
    QCOMPARE(w.library->createdIDs[0], w.library->createdIDs[1]);
}

void tst_SkillDraft::secondSaveWhileOneRunsDoesNothing() {
    Writing w;
    w.draft->title = QStringLiteral("Review");
    w.draft->text = QStringLiteral("Check");
    w.library->createDelay = std::chrono::milliseconds(100);
    w.draft->saveSkill({});
    // Refused before the first save's task has had a chance to run; the third call below comes
    // while the create is already waiting.
    w.draft->saveSkill({});
    w.settle();
    w.draft->saveSkill({});
    w.advance(100);
    QCOMPARE(w.library->creates.size(), 1);
}

void tst_SkillDraft::textTheLibraryCannotStoreIsRefused() {
    Writing w;
    w.draft->title = QStringLiteral("Review");
    // A high surrogate without its partner is a valid QString but has no UTF-8 form.
    w.draft->text = QStringLiteral("Check ") + QChar(0xD800);
    w.draft->saveSkill({});
    // Gives a save that was wrongly started the time to show up in the list.
    w.settle();
    QVERIFY(w.library->creates.isEmpty());
    QCOMPARE(w.draft->statusMessage()->text, StorableText::unstorableMessage);
    QVERIFY(w.draft->statusMessage()->isError);
    // canSave() looks at blank fields and a running save, not at whether the text can be stored,
    // so the refusal comes from saveSkill() and the form stays usable for a correction.
    QVERIFY(w.draft->canSave());
}

void tst_SkillDraft::saveFinishingAfterTheDraftIsGoneCallsNobody() {
    Writing w;
    w.draft->title = QStringLiteral("Review");
    w.draft->text = QStringLiteral("Check");
    w.library->createDelay = std::chrono::milliseconds(100);
    bool called = false;
    w.draft->saveSkill([&] { called = true; });
    // Gets the create under way first, so that the draft goes away in the middle of it.
    w.settle();
    w.draft.reset(); // its window was closed
    w.advance(100);
    QVERIFY(!called);
    // The save itself still completes: the skill is listed and selected in the state, and only the
    // draft's callback is left out.
    QCOMPARE(w.library->skillList.size(), 1);
    QCOMPARE(w.state->selectedSkillID(), std::optional<QString>(w.library->skillList.front().id));
}

QTEST_GUILESS_MAIN(tst_SkillDraft)
#include "tst_SkillDraft.moc"
