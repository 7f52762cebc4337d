/*
 * Answers document requests from a map that lives as long as the process. A request's path is
 * split into a project and a document path, and the number of path segments tells a collection
 * from a document. The handler then lists, reads, creates or replaces, and renders the result in
 * the service's JSON form. A seed file can fill the same map, so seeded documents and those
 * written by requests are treated alike.
 */
#include "LocalCloud.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <map>

// The Firestore subset the app uses, in memory: list a collection in pages, create a document
// with a server-assigned id, write a whole document. Any bearer token is accepted.
namespace {
// An empty createTime marks an entry that has just been made and not yet filled.
struct StoredDocument {
    QJsonObject fields;
    QString createTime;
    QString updateTime;
};

// By full document path ("artifacts/app/users/u/prompts/id"), ordered as the server lists them.
std::map<QString, StoredDocument>& documents() {
    static std::map<QString, StoredDocument> store;
    return store;
}

const QString databasePrefix = QStringLiteral("/v1/projects/");
const QString documentsMarker = QStringLiteral("/databases/(default)/documents/");

QString now() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// The code goes into both the JSON body and the HTTP status, so the two cannot differ.
QHttpServerResponse error(int code, const QString& message, const QString& status) {
    return LocalCloud::json({{QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code},
                                                                    {QStringLiteral("message"), message},
                                                                    {QStringLiteral("status"), status}}}},
                            static_cast<QHttpServerResponse::StatusCode>(code));
}

// The project comes from the request and is not part of the stored key, so a document appears
// under whichever project is asked for.
QJsonObject render(const QString& project, const QString& path, const StoredDocument& d) {
    return {{QStringLiteral("name"), QStringLiteral("projects/%1/databases/(default)/documents/%2").arg(project, path)},
            {QStringLiteral("fields"), d.fields},
            {QStringLiteral("createTime"), d.createTime},
            {QStringLiteral("updateTime"), d.updateTime}};
}

QString newID() {
    // 26 + 26 + 10 characters make 62, and bounded(62) gives 0 to 61, which leaves out the closing
    // zero byte.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    for (int i = 0; i < 20; ++i) id += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(62)]);
    return id;
}

QHttpServerResponse handle(const QHttpServerRequest& req) {
    // /v1/projects/<project>/databases/(default)/documents/<path>
    const QString full = req.url().path(QUrl::FullyDecoded);
    // The path was decoded first, so the marker is found even if the client escaped its
    // parentheses.
    const qsizetype marker = full.indexOf(documentsMarker);
    if (!full.startsWith(databasePrefix) || marker < 0) return error(404, QStringLiteral("Not found."), QStringLiteral("NOT_FOUND"));
    // For "/v1/projects/demo/databases/(default)/documents/a/b" the project is "demo" and the path
    // "a/b".
    const QString project = full.mid(databasePrefix.size(), marker - databasePrefix.size());
    const QString path = full.mid(marker + documentsMarker.size());
    const QStringList segments = path.split(QLatin1Char('/'));
    // An empty segment means a leading, trailing or doubled slash, which would upset the count
    // that tells collections from documents.
    if (path.isEmpty() || segments.contains(QString()))
        return error(400, QStringLiteral("Invalid resource path."), QStringLiteral("INVALID_ARGUMENT"));
    if (!req.value("Authorization").startsWith("Bearer "))
        return error(403, QStringLiteral("Missing or insufficient permissions."), QStringLiteral("PERMISSION_DENIED"));
    // Paths alternate between collection and document names: "artifacts/app/users/u/prompts" has
    // five segments and is a collection; with an id added it has six and is a document.
    const bool isCollection = segments.size() % 2 == 1;

    if (req.method() == QHttpServerRequest::Method::Get && isCollection) {
        const QUrlQuery query(req.url());
        // Like the real service, a page holds fewer documents than asked for.
        const int pageSize = qBound(1, query.queryItemValue(QStringLiteral("pageSize")).toInt(), 300);
        // A missing token reads as 0, the first page. The token is simply the number of matches to
        // skip, so a document created between two requests can shift later pages.
        const int offset = query.queryItemValue(QStringLiteral("pageToken")).toInt();
        QJsonArray page;
        int index = 0;
        bool more = false;
        for (const auto& [documentPath, stored] : documents()) {
            // The slash count keeps direct children only; documents in nested collections share
            // the prefix but lie deeper.
            if (!documentPath.startsWith(path + QLatin1Char('/')) || documentPath.count(QLatin1Char('/')) != path.count(QLatin1Char('/')) + 1)
                continue;
            if (index++ < offset) continue;
            // The flag is set only on meeting a match beyond a full page, so a collection that
            // ends exactly there gets no token. Five documents at page size 2 give the tokens "2"
            // and "4", then none.
            if (page.size() == pageSize) {
                more = true;
                break;
            }
            page.append(render(project, documentPath, stored));
        }
        QJsonObject answer;
        // An empty page leaves the key out altogether, so a client must take its absence as no
        // documents.
        if (!page.isEmpty()) answer.insert(QStringLiteral("documents"), page);
        if (more) answer.insert(QStringLiteral("nextPageToken"), QString::number(offset + pageSize));
        return LocalCloud::json(answer);
    }
    if (req.method() == QHttpServerRequest::Method::Get) {
        const auto it = documents().find(path);
        if (it == documents().end()) return error(404, QStringLiteral("Document not found."), QStringLiteral("NOT_FOUND"));
        return LocalCloud::json(render(project, path, it->second));
    }

    QJsonParseError parseError;
    const QJsonDocument body = QJsonDocument::fromJson(req.body(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !body.isObject())
        return error(400, QStringLiteral("Invalid JSON payload received."), QStringLiteral("INVALID_ARGUMENT"));
    // A body without "fields" gives an empty object, and the write then leaves the document with
    // no fields.
    const QJsonObject fields = body.object().value(QStringLiteral("fields")).toObject();
    QString documentPath = path;
    if (req.method() == QHttpServerRequest::Method::Post) {
        if (!isCollection) return error(400, QStringLiteral("Create needs a collection path."), QStringLiteral("INVALID_ARGUMENT"));
        documentPath = path + QLatin1Char('/') + newID();
    } else if (isCollection) {
        return error(400, QStringLiteral("Write needs a document path."), QStringLiteral("INVALID_ARGUMENT"));
    }
    const QString time = now();
    // Indexing creates the entry if it is new. An existing one keeps its createTime through the
    // check below and changes only its fields and updateTime.
    StoredDocument& stored = documents()[documentPath];
    if (stored.createTime.isEmpty()) stored.createTime = time;
    stored.updateTime = time;
    stored.fields = fields; // no update mask: replaced whole
    return LocalCloud::json(render(project, documentPath, stored));
}
} // namespace

// One handler serves all three methods. It tells GET and POST apart itself and treats what
// remains, PATCH, as a write to a document path.
void registerFirestoreRoutes(LocalCloud& cloud) {
    cloud.routeTree(QStringLiteral("/v1/projects/"),
                    QHttpServerRequest::Method::Get | QHttpServerRequest::Method::Post | QHttpServerRequest::Method::Patch,
                    handle);
}

// Returns false only if the seed cannot be read, with the reason left to SeedFile::read. Entries
// without a path are skipped, and one whose path is already stored replaces that document.
bool loadFirestoreSeed(const QString& path, QString* error) {
    const auto seed = SeedFile::read(path, error);
    if (!seed) return false;
    // Taken once, so all documents from one seed carry the same create and update time.
    const QString time = now();
    for (const QJsonValue& entry : seed->value(QStringLiteral("documents")).toArray()) {
        const QString documentPath = entry.toObject().value(QStringLiteral("path")).toString();
        if (documentPath.isEmpty()) continue;
        documents()[documentPath] = {entry.toObject().value(QStringLiteral("fields")).toObject(), time, time};
    }
    return true;
}
