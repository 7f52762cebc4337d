/*
 * Checks how AppConfiguration combines two property lists, FirebaseConfig (F) and
 * GoogleService-Info (G), with built-in fallback values. The first group of tests passes string
 * tables straight to assemble(), where either list may be absent. The later group writes real
 * files and goes through load(), which adds the search over directories and the parsing of
 * damaged, oversized or deeply nested lists. Helpers build those lists as raw XML or binary bytes,
 * so depth, sharing and size can be set exactly. Most expected defaults are read from fallback()
 * or Endpoints::publicGoogle(), so the tests follow those values when they change.
 */
#include "Services/Account/AppConfiguration.h"
#include "Services/Account/FirebaseBootstrap.h"
#include "Services/Account/PropertyListReader.h"
#include "Utilities/InstalledFiles.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

class tst_AppConfiguration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void assembling_data();
    void assembling();
    void shareBaseAddress_data();
    void shareBaseAddress();
    void endpoints_data();
    void endpoints();
    void keyringService_data();
    void keyringService();
    void isConfigured_data();
    void isConfigured();
    void lookupOrderFileByFile();
    void badFilesFallBack_data();
    void badFilesFallBack();
    void bundledListAndStatusMessage();
    void installedDataBesideTheExecutable_data();
    void installedDataBesideTheExecutable();
};

using Strings = std::optional<QHash<QString, QString>>;

namespace {
const QString kNine = QStringLiteral("ninety-nine");

// Joins the entries in the given order. A value is inserted as raw XML, so the caller supplies the
// complete element: s("p") for a string, or "<integer>7</integer>" for a deliberately wrong type.
// Nothing is escaped.
QByteArray xmlPlist(const QList<std::pair<QString, QString>>& entries) {
    QByteArray body;
    for (const auto& [key, value] : entries) body += "<key>" + key.toUtf8() + "</key>" + value.toUtf8();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
}
// Wraps the text without escaping it, so a caller who wants "a&b" has to pass "a&amp;b".
QString s(const char* text) { return QStringLiteral("<string>%1</string>").arg(QString::fromUtf8(text)); }

// The API key beside `depth - 1` arrays nested in one another (the root dictionary is the first
// level), with `inside` in the innermost one.
QByteArray xmlNested(int depth, const QByteArray& inside = {}) {
    // The dictionary takes one level, so a depth of 32 means 31 arrays inside it.
    const qsizetype levels = depth - 1;
    return xmlPlist({{"API_KEY", s("deep-key")},
                     {"x", QString::fromUtf8(QByteArray("<array>").repeated(levels) + inside +
                                             QByteArray("</array>").repeated(levels))}});
}

// The same as a binary list: root dictionary {API_KEY: "deep-key", x: <arrays>}, each array
// holding `refs` references to the next (shared, so the graph has 2^depth paths with 2), the
// innermost empty or, with `cycle`, holding the outermost.
QByteArray binaryNested(int depth, int refs = 1, bool cycle = false) {
    // Objects are numbered in the order they are appended: 0 is the root, 1 to 3 are the strings
    // and 4 onwards are the arrays. The depth must be at least 2, since the root always refers to
    // object 4. `refs` has to stay below 15 because the count shares a byte with the type marker.
    QByteArray objects;
    QList<quint32> offsets;
    // Writes a number as four bytes, highest first, as the format requires. Object references and
    // offsets both use it, which is why the trailer gives 4 as the size of each.
    const auto ref = [](quint32 index) {
        const char bytes[] = {char(index >> 24), char(index >> 16), char(index >> 8), char(index)};
        return QByteArray(bytes, 4);
    };
    const int arrays = depth - 1;
    // Offsets count from the start of the file, so the eight bytes of "bplist00" are added
    // although the header is only put in front later.
    offsets << quint32(8 + objects.size());
    // A dictionary lists all its key references first and then its values in the same order, so
    // key 1 goes with value 3 and key 2 with value 4.
    objects += char(0xD2) + ref(1) + ref(2) + ref(3) + ref(4); // keys 1, 2; values 3, 4
    for (const QByteArray& text : {QByteArray("API_KEY"), QByteArray("x"), QByteArray("deep-key")}) {
        offsets << quint32(8 + objects.size());
        // The low four bits hold the length, which works only for strings shorter than 15 bytes.
        // "API_KEY" has 7, so its marker is 0x57.
        objects += char(0x50 | text.size()) + text;
    }
    for (int i = 0; i < arrays; ++i) {
        offsets << quint32(8 + objects.size());
        const bool last = i == arrays - 1;
        // An innermost array without a cycle is just a marker with a count of 0, so no references
        // follow it.
        if (last && !cycle) {
            objects += char(0xA0);
            continue;
        }
        objects += char(0xA0 | refs);
        // Array i is object 4 + i, so the next one is 5 + i. The last array of a cycle points back
        // to object 4, the outermost. With two references both name the same object, which adds
        // paths but hardly any bytes.
        for (int r = 0; r < refs; ++r) objects += ref(last ? 4 : quint32(5 + i));
    }
    QByteArray data = "bplist00" + objects;
    // Taken before the offset table is appended, so it is the position where that table begins.
    const quint32 table = quint32(data.size());
    for (quint32 offset : offsets) data += ref(offset);
    // Begins the 32-byte trailer: six zero bytes, the two sizes, then three 64-bit numbers for the
    // object count, the root's index and the position of the offset table.
    data += QByteArray(6, '\0') + char(4) + char(4);
    // Only the low 32 bits are written and the upper half is always zero, which is enough for the
    // sizes built here.
    const auto be64 = [&](quint64 v) { return QByteArray(4, '\0') + ref(quint32(v)); };
    data += be64(quint64(offsets.size())) + be64(0) + be64(table);
    return data;
}

// Creates the parent directories first, so a test can name a path in a directory that isn't there
// yet. A failed QVERIFY marks the test as failed but returns only from this helper, so the caller
// goes on. The file is closed on return, before a later load() reads it.
void write(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}
} // namespace

void tst_AppConfiguration::assembling_data() {
    // An absent optional and an empty table are different inputs: the first means there is no such
    // list, the second a list that was found but holds nothing.
    QTest::addColumn<Strings>("firebaseConfig");
    QTest::addColumn<Strings>("googleServiceInfo");
    QTest::addColumn<QString>("projectID");
    QTest::addColumn<QString>("apiKey");
    QTest::addColumn<QString>("libraryID");
    const auto& fb = AppConfiguration::fallback();
    const QHash<QString, QString> f{{"PROJECT_ID", "from-f"}, {"API_KEY", "f-key"}, {"LOGICAL_LIBRARY_APP_ID", "lib-f"}};
    const QHash<QString, QString> g{{"API_KEY", "g-key"}};
    // Once G is there, the cloud keys come from G or the fallback, never from F. The project id
    // missing in G is therefore not "from-f", while the library id is still read from F.
    QTest::newRow("both: project id only in F is ignored") << Strings(f) << Strings(g) << fb.firebase.projectID << "g-key"
                                                            << "lib-f";
    QTest::newRow("only G: library id from the fallback") << Strings() << Strings(g) << fb.firebase.projectID << "g-key"
                                                           << fb.logicalLibraryAppID;
    // Even an empty G is enough to shut out F's project id and API key.
    QTest::newRow("empty G hides F's cloud keys") << Strings(f) << Strings(QHash<QString, QString>{})
                                                  << fb.firebase.projectID << fb.firebase.apiKey << "lib-f";
    // Without G, F supplies the cloud keys itself.
    QTest::newRow("only F") << Strings(f) << Strings() << "from-f" << "f-key" << "lib-f";
    QTest::newRow("neither") << Strings() << Strings() << fb.firebase.projectID << fb.firebase.apiKey
                             << fb.logicalLibraryAppID;
    // Only a missing key leads to the fallback here; a key that is present with an empty value is
    // kept.
    QTest::newRow("empty string counts as a value") << Strings(QHash<QString, QString>{{"PROJECT_ID", ""}}) << Strings()
                                                    << "" << fb.firebase.apiKey << fb.logicalLibraryAppID;
    // Unlike the addresses and the keyring name tested below, cloud keys keep their outer spaces.
    QTest::newRow("values not trimmed") << Strings(QHash<QString, QString>{{"PROJECT_ID", " p "}}) << Strings() << " p "
                                        << fb.firebase.apiKey << fb.logicalLibraryAppID;
}

void tst_AppConfiguration::assembling() {
    QFETCH(Strings, firebaseConfig);
    QFETCH(Strings, googleServiceInfo);
    QFETCH(QString, projectID);
    QFETCH(QString, apiKey);
    QFETCH(QString, libraryID);
    const AppConfiguration c = AppConfiguration::assemble(firebaseConfig, googleServiceInfo);
    QCOMPARE(c.firebase.projectID, projectID);
    QCOMPARE(c.firebase.apiKey, apiKey);
    QCOMPARE(c.logicalLibraryAppID, libraryID);
    // None of the tables has a bundle id, so it must come from the fallback in each row.
    QCOMPARE(c.firebase.bundleID, AppConfiguration::fallback().firebase.bundleID);
}

void tst_AppConfiguration::shareBaseAddress_data() {
    QTest::addColumn<QString>("share");
    QTest::addColumn<QString>("web");
    QTest::addColumn<QUrl>("expected");
    const QUrl fallback = AppConfiguration::fallback().publicShareBaseURL;
    // Marks a key to be left out of the table, so that a missing address can be told from a blank
    // one.
    const QString none = QStringLiteral("<none>");
    QTest::newRow("share address") << "https://s.example/base" << "https://w.example" << QUrl("https://s.example/base");
    QTest::newRow("trimmed") << "  https://s.example/x \n" << none << QUrl("https://s.example/x");
    // Trimming leaves nothing, and a blank share address counts as missing, so the web address is
    // next in line.
    QTest::newRow("only spaces falls to web") << "   " << "http://w.example" << QUrl("http://w.example");
    QTest::newRow("missing falls to web") << none << "https://w.example/p" << QUrl("https://w.example/p");
    // Without a scheme this parses as a relative path, not as a host name, so it can't serve as a
    // base address.
    QTest::newRow("relative reference is refused") << "share.example/x" << none << fallback;
    // Both addresses are tried and both fail, since only http and https are accepted. The result
    // is then the fallback.
    QTest::newRow("other scheme is refused") << "javascript:alert(1)" << "ftp://w.example" << fallback;
    // The scheme is accepted but the three slashes leave the host empty. A refused share address
    // passes the turn to the web address just as a missing one does.
    QTest::newRow("no host is refused") << "https:///path" << "https://w.example" << QUrl("https://w.example");
    QTest::newRow("invalid") << "http://exa mple.com" << none << fallback;
    QTest::newRow("neither") << none << none << fallback;
}

void tst_AppConfiguration::shareBaseAddress() {
    QFETCH(QString, share);
    QFETCH(QString, web);
    QFETCH(QUrl, expected);
    QHash<QString, QString> f{{"SUPPORT_EMAIL", "x@y"}};
    if (share != QLatin1String("<none>")) f.insert(QStringLiteral("PUBLIC_SHARE_BASE_URL"), share);
    if (web != QLatin1String("<none>")) f.insert(QStringLiteral("PUBLIC_WEB_BASE_URL"), web);
    QCOMPARE(AppConfiguration::assemble(f, std::nullopt).publicShareBaseURL, expected);
    // G never supplies the share address.
    QCOMPARE(AppConfiguration::assemble(std::nullopt, f).publicShareBaseURL,
             AppConfiguration::fallback().publicShareBaseURL);
}

void tst_AppConfiguration::endpoints_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QUrl>("identity");
    const QUrl google = Endpoints::publicGoogle().identity;
    QTest::newRow("emulator") << "http://127.0.0.1:9099/identitytoolkit.googleapis.com"
                              << QUrl("http://127.0.0.1:9099/identitytoolkit.googleapis.com");
    QTest::newRow("https, trimmed") << " https://id.example " << QUrl("https://id.example");
    QTest::newRow("relative") << "/identity" << google;
    QTest::newRow("file") << "file:///etc/passwd" << google;
    QTest::newRow("empty") << "" << google;
}

void tst_AppConfiguration::endpoints() {
    QFETCH(QString, value);
    QFETCH(QUrl, identity);
    // The other two endpoints are valid in each row, so the test also shows that a refused
    // identity address doesn't take them down with it.
    const QHash<QString, QString> f{{"ENDPOINT_IDENTITY", value}, {"ENDPOINT_FIRESTORE", "http://127.0.0.1:8085"},
                                    {"ENDPOINT_RELEASE_FEED", "https://r.example/feed.json"}};
    // G is present but empty. That would hide F's cloud keys, yet the endpoints must still be read
    // from F.
    const AppConfiguration c = AppConfiguration::assemble(f, QHash<QString, QString>{});
    QCOMPARE(c.endpoints.identity, identity);
    QCOMPARE(c.endpoints.firestore, QUrl("http://127.0.0.1:8085"));
    QCOMPARE(c.endpoints.releaseFeed, QUrl("https://r.example/feed.json"));
    // No row sets a token endpoint, so it keeps its default although its neighbours are replaced.
    QCOMPARE(c.endpoints.token, Endpoints::publicGoogle().token);
    // Endpoints come from FirebaseConfig only.
    QCOMPARE(AppConfiguration::assemble(std::nullopt, f).endpoints.identity, Endpoints::publicGoogle().identity);
}

void tst_AppConfiguration::keyringService_data() {
    QTest::addColumn<std::optional<QString>>("value");
    QTest::addColumn<QString>("service");
    QTest::newRow("absent: the service earlier releases used") << std::optional<QString>() << "Kestavine";
    // Outer spaces are cut off, while the one inside the name stays.
    QTest::newRow("a configuration of its own") << std::optional<QString>(" Kestavine Demo ") << "Kestavine Demo";
    // A blank name counts as absent after trimming, so the service name never ends up empty.
    QTest::newRow("blank") << std::optional<QString>("  ") << "Kestavine";
}

void tst_AppConfiguration::keyringService() {
    QFETCH(std::optional<QString>, value);
    QFETCH(QString, service);
    QHash<QString, QString> f;
    // The key is added only when the row has a value; inserting an empty string instead would turn
    // the absent case into the blank one.
    if (value) f.insert(QStringLiteral("KEYRING_SERVICE"), *value);
    QCOMPARE(AppConfiguration::assemble(f, std::nullopt).keyringService, service);
    // Read from FirebaseConfig only, like the endpoints.
    QCOMPARE(AppConfiguration::assemble(std::nullopt, f).keyringService, QStringLiteral("Kestavine"));
    QCOMPARE(AppConfiguration::fallback().keyringService, QStringLiteral("Kestavine"));
}

void tst_AppConfiguration::isConfigured_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("configured");
    // An empty field name tells the test to leave the complete table as it is.
    QTest::newRow("all real") << "" << "" << true;
    // The marker counts anywhere inside the value, not only when it is the whole value.
    QTest::newRow("api key holds REPLACE inside") << "API_KEY" << "abcREPLACEdef" << false;
    // The search is case-sensitive, so a lower-case "replace" is taken as a real value.
    QTest::newRow("lower case replace is fine") << "API_KEY" << "replace-me" << true;
    QTest::newRow("app id") << "GOOGLE_APP_ID" << "REPLACE" << false;
    QTest::newRow("client id") << "CLIENT_ID" << "x.REPLACE" << false;
    QTest::newRow("reversed client id") << "REVERSED_CLIENT_ID" << "REPLACE_" << false;
    // Only the API key, app id, client id and reversed client id are examined. A placeholder in
    // the project id or bundle id leaves the result true.
    QTest::newRow("project id takes no part") << "PROJECT_ID" << "REPLACE" << true;
    QTest::newRow("bundle id takes no part") << "BUNDLE_ID" << "REPLACE" << true;
}

void tst_AppConfiguration::isConfigured() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, configured);
    QHash<QString, QString> g{{"API_KEY", "AIza"},
                              {"GOOGLE_APP_ID", "1:2:ios:3"},
                              {"CLIENT_ID", "1-a.apps.googleusercontent.com"},
                              {"REVERSED_CLIENT_ID", "com.googleusercontent.apps.1-a"}};
    // insert() overwrites the entry if the key is already there, so each row spoils exactly one
    // field of an otherwise complete list.
    if (!field.isEmpty()) g.insert(field, value);
    const AppConfiguration c = AppConfiguration::assemble(std::nullopt, g);
    QCOMPARE(c.firebase.isConfigured(), configured);
    // The status message must agree with isConfigured(): there is a text exactly when the
    // configuration isn't usable.
    QCOMPARE(FirebaseBootstrap::message(c).has_value(), !configured);
}

// Each of the two files is searched for on its own, and the first directory that has it wins. The
// user directory doesn't exist at first, so G comes from data, which hides the copy in source,
// while F is found only in source.
void tst_AppConfiguration::lookupOrderFileByFile() {
    const QString root = TestSupport::freshDirectory();
    const QString user = root + QStringLiteral("/user"), data = root + QStringLiteral("/data"),
                  source = root + QStringLiteral("/source");
    write(data + QStringLiteral("/GoogleService-Info.plist"), xmlPlist({{"API_KEY", s("data-key")}}));
    write(source + QStringLiteral("/GoogleService-Info.plist"), xmlPlist({{"API_KEY", s("source-key")}}));
    write(source + QStringLiteral("/FirebaseConfig.plist"), xmlPlist({{"LOGICAL_LIBRARY_APP_ID", s("source-lib")}}));
    const QStringList dirs{user, data, source};
    AppConfiguration c = AppConfiguration::load(dirs);
    QCOMPARE(c.firebase.apiKey, QStringLiteral("data-key"));
    QCOMPARE(c.logicalLibraryAppID, QStringLiteral("source-lib"));

    // The new F lacks the library id. Copies of the same file are not merged key by key, so the id
    // from source is gone and the fallback takes over, while the lookup of G is unaffected.
    write(user + QStringLiteral("/FirebaseConfig.plist"), xmlPlist({{"SUPPORT_EMAIL", s("me@x")}}));
    c = AppConfiguration::load(dirs);
    QCOMPARE(c.supportEmail, QStringLiteral("me@x"));
    QCOMPARE(c.logicalLibraryAppID, AppConfiguration::fallback().logicalLibraryAppID); // the user's copy decides
    QCOMPARE(c.firebase.apiKey, QStringLiteral("data-key"));
}

void tst_AppConfiguration::badFilesFallBack_data() {
    QTest::addColumn<QByteArray>("googleServiceInfo");
    QTest::addColumn<QString>("apiKey");
    QTest::addColumn<QString>("projectID");
    const auto& fb = AppConfiguration::fallback().firebase;
    // A value that isn't a string is dropped alone: the integer API key gives way to the fallback,
    // but "p" from the same file is kept.
    QTest::newRow("wrong types fall back one by one")
        << xmlPlist({{"API_KEY", "<integer>7</integer>"}, {"PROJECT_ID", s("p")}, {"CLIENT_ID", "<dict/>"}}) << fb.apiKey
        << "p";
    // The list is well formed, but its root must be a dictionary for any key to be found.
    QTest::newRow("array root") << QByteArray("<plist version=\"1.0\"><array><string>x</string></array></plist>")
                                << fb.apiKey << fb.projectID;
    // The length is given explicitly because the leading zero byte would otherwise end the string
    // at once.
    QTest::newRow("garbage") << QByteArray("\x00\x01garbage\xff", 11) << fb.apiKey << fb.projectID;
    // The header is right, but the file stops after three more bytes, so there is no trailer to
    // read.
    QTest::newRow("truncated binary") << QByteArray("bplist00\xd1\x01\x02", 11) << fb.apiKey << fb.projectID;
    QTest::newRow("empty file") << QByteArray() << fb.apiKey << fb.projectID;
    QTest::newRow("unterminated xml") << QByteArray("<plist><dict><key>API_KEY</key><string>k") << fb.apiKey
                                      << fb.projectID;
    QTest::newRow("escaped text") << xmlPlist({{"API_KEY", s("a&amp;b")}}) << "a&b" << fb.projectID;

    // Deep nesting overflowed the stack in libplist's recursive free: a crash at every start.
    QTest::newRow("XML nested 32 levels") << xmlNested(32) << "deep-key" << fb.projectID;
    QTest::newRow("XML nested 33 levels") << xmlNested(33) << fb.apiKey << fb.projectID;
    // 199,999 arrays at 15 bytes for each pair of tags make about 3 MB, so this list is also far
    // beyond the size limit tested in the last rows.
    QTest::newRow("XML nested 3 MB deep") << xmlNested(200'000) << fb.apiKey << fb.projectID;
    // Tags inside a comment must not lower the depth: the real arrays still reach 33 levels.
    QTest::newRow("XML closing tags in a comment") << xmlNested(33, "<!-- " + QByteArray("</array>").repeated(40) + " -->")
                                                   << fb.apiKey << fb.projectID;
    // The reverse case: there are only 2 real levels, and counting the 40 opening tags in the
    // comment would refuse a valid list.
    QTest::newRow("XML nesting in a comment") << xmlNested(2, "<!-- " + QByteArray("<array>").repeated(40) + " -->")
                                              << "deep-key" << fb.projectID;
    // Inside CDATA the tags are plain text. They must not count as nesting, and they have to come
    // back unchanged as the key.
    QTest::newRow("XML nesting in character data")
        << xmlPlist({{"API_KEY", "<string><![CDATA[" + QString("<array>").repeated(40) + "]]></string>"}})
        << QString("<array>").repeated(40) << fb.projectID;
    QTest::newRow("binary nested 32 levels") << binaryNested(32) << "deep-key" << fb.projectID;
    QTest::newRow("binary nested 33 levels") << binaryNested(33) << fb.apiKey << fb.projectID;
    // At nine bytes per array, offset included, this list is about 225 KB. That is below the size
    // limit, so the depth has to be what refuses it.
    QTest::newRow("binary nested 25,000 levels") << binaryNested(25'000) << fb.apiKey << fb.projectID;
    // Sharing as such is allowed. 15 arrays with two references each unfold to 2^15 - 1 = 32,767
    // arrays, which is still accepted.
    QTest::newRow("binary sharing objects 16 levels") << binaryNested(16, 2) << "deep-key" << fb.projectID;
    // libplist copies a shared object at every reference: 2^31 arrays from 300 bytes.
    QTest::newRow("binary sharing objects 32 levels") << binaryNested(32, 2) << fb.apiKey << fb.projectID;
    // A depth of 3 makes two arrays that hold each other, so following the references would never
    // end, although only a few objects are stored.
    QTest::newRow("binary cycle") << binaryNested(3, 1, true) << fb.apiKey << fb.projectID;
    // Built with an empty pad to measure everything around the padding. Each 'p' then adds one
    // byte, so filling up the difference gives a list of exactly maxSize.
    const QByteArray atLimit = xmlPlist({{"API_KEY", s("big-key")}, {"pad", s("")}});
    const QByteArray padding(PropertyListReader::maxSize - atLimit.size(), 'p');
    const QByteArray full = xmlPlist({{"API_KEY", s("big-key")}, {"pad", "<string>" + QString::fromLatin1(padding) + "</string>"}});
    QCOMPARE(full.size(), PropertyListReader::maxSize);
    QTest::newRow("256 KiB") << full << "big-key" << fb.projectID;
    // A space after the closing tag is harmless in XML, so only the size can be the reason for the
    // refusal. The limit itself is still allowed.
    QTest::newRow("256 KiB and one byte") << full + ' ' << fb.apiKey << fb.projectID;
}

void tst_AppConfiguration::badFilesFallBack() {
    QFETCH(QByteArray, googleServiceInfo);
    QFETCH(QString, apiKey);
    QFETCH(QString, projectID);
    const QString dir = TestSupport::freshDirectory();
    write(dir + QStringLiteral("/GoogleService-Info.plist"), googleServiceInfo);
    // Only G is written, so a refused list leaves both values to the fallback. Reaching the
    // comparisons also shows that load() returned normally on this input.
    const AppConfiguration c = AppConfiguration::load({dir});
    QCOMPARE(c.firebase.apiKey, apiKey);
    QCOMPARE(c.firebase.projectID, projectID);
}

void tst_AppConfiguration::bundledListAndStatusMessage() {
    // The bundled list holds placeholders: loaded, but not configured.
    const AppConfiguration bundled = AppConfiguration::load({QStringLiteral(KESTAVINE_SOURCE_DIR "/src/Resources")});
    // Placeholders spoil only the cloud keys: the share address and the endpoints of the same
    // configuration are still usable.
    QVERIFY(!bundled.firebase.isConfigured());
    QCOMPARE(bundled.publicShareBaseURL.scheme(), QStringLiteral("https"));
    QCOMPARE(bundled.endpoints.identity, Endpoints::publicGoogle().identity);

    // With neither file found, load() still returns a complete configuration made of the fallback
    // values.
    const AppConfiguration none = AppConfiguration::load({TestSupport::freshDirectory()});
    QCOMPARE(none.firebase.apiKey, AppConfiguration::fallback().firebase.apiKey);
    QCOMPARE(none.publicShareBaseURL, AppConfiguration::fallback().publicShareBaseURL);
    FirebaseBootstrap bootstrap(none);
    // Constructing the bootstrap doesn't set a message, even with an unconfigured configuration.
    // Whoever owns it has to call message() and store the result.
    QVERIFY(!bootstrap.statusMessage);
    bootstrap.statusMessage = FirebaseBootstrap::message(bootstrap.configuration, QStringLiteral("/home/u/.config/kestavine"));
    // value_or turns a missing message into a plain mismatch with the expected text instead of
    // reading an empty optional.
    QCOMPARE(bootstrap.statusMessage.value_or(QString()),
             QStringLiteral("Add /home/u/.config/kestavine/GoogleService-Info.plist or update the fallback "
                            "FirebaseConfig.plist with valid Firebase values."));
    // The user's directory has to come first, since the first directory holding a file decides.
    QVERIFY(AppConfiguration::searchDirectories().first().endsWith(QStringLiteral("/kestavine")));
}

// The data directory is worked out from the path alone: the last component of the executable's
// directory is replaced by "share".
void tst_AppConfiguration::installedDataBesideTheExecutable_data() {
    QTest::addColumn<QString>("binaries");
    QTest::addColumn<QString>("data");
    QTest::newRow("system") << "/usr/bin" << "/usr/share";
    // The trailing slash must not count as a component of its own, or the result would be
    // ".../bin/share". Spaces in the path stay as they are.
    QTest::newRow("moved prefix") << "/home/ada/My Apps/kestavine/bin/" << "/home/ada/My Apps/kestavine/share";
    // The build tree keeps its copy where its own executable looks.
    QTest::newRow("build tree") << "/work/build/src" << "/work/build/share";
}

void tst_AppConfiguration::installedDataBesideTheExecutable() {
    QFETCH(QString, binaries);
    QFETCH(QString, data);
    // Comparing the complete list fixes both the order, user before installed data, and the number
    // of places searched.
    QCOMPARE(InstalledFiles::dataDirectory(binaries), data);
    // Nothing fixed at build time: the lists are looked up for the running executable only.
    QCOMPARE(AppConfiguration::searchDirectories(),
             QStringList({AppConfiguration::userDirectory(),
                          InstalledFiles::dataDirectory(QCoreApplication::applicationDirPath()) + QStringLiteral("/kestavine")}));
}

// Provides the QCoreApplication that applicationDirPath() needs in the last test.
QTEST_GUILESS_MAIN(tst_AppConfiguration)
#include "tst_AppConfiguration.moc"
