#include "UI/Common/IconProvider.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

static void initSymbolResources() {
    // The resources live in a static library: the linker keeps them only when referenced.
    static const bool done = [] {
        Q_INIT_RESOURCE(symbols);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

QString resourcePath(const QString& symbol) { return QStringLiteral(":/symbols/") + symbol + QStringLiteral(".svg"); }

class TintedSymbolEngine final : public QIconEngine {
public:
    TintedSymbolEngine(QString symbol, QColor tint) : m_symbol(std::move(symbol)), m_tint(std::move(tint)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const int side = std::min(rect.width(), rect.height());
        const QImage drawn = IconProvider::image(m_symbol, side, dpr, tintFor(mode));
        if (drawn.isNull()) return;
        const QRectF target(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0, side, side);
        painter->drawImage(target, drawn);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const int side = std::min(size.width(), size.height());
        QImage drawn = IconProvider::image(m_symbol, side, scale, tintFor(mode));
        if (drawn.isNull()) return QPixmap();
        QPixmap pixmap = QPixmap::fromImage(std::move(drawn));
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }

    QIconEngine* clone() const override { return new TintedSymbolEngine(m_symbol, m_tint); }
    QString key() const override { return QStringLiteral("kestavine-symbol"); }
    QString iconName() override { return m_symbol; }
    bool isNull() override { return !IconProvider::hasSymbol(m_symbol); }

private:
    QColor tintFor(QIcon::Mode mode) const {
        if (mode != QIcon::Disabled) return m_tint;
        QColor faded = m_tint;
        faded.setAlphaF(m_tint.alphaF() * 0.35f);
        return faded;
    }

    QString m_symbol;
    QColor m_tint;
};

} // namespace

namespace IconProvider {

QStringList symbolNames() {
    initSymbolResources();
    QStringList names;
    for (const QString& file : QDir(QStringLiteral(":/symbols")).entryList(QDir::Files))
        names.append(file.chopped(4));
    names.sort();
    return names;
}

bool hasSymbol(const QString& symbol) {
    initSymbolResources();
    // Symbol names are lower-case words joined by dots; nothing else reaches a resource path.
    static const QRegularExpression form(QStringLiteral("^[a-z0-9]+(\\.[a-z0-9]+)*$"));
    // Views ask at every paint; the answer for a name never changes.
    static QHash<QString, bool> known;
    const auto found = known.constFind(symbol);
    if (found != known.constEnd()) return *found;
    const bool exists = form.match(symbol).hasMatch() && QFile::exists(resourcePath(symbol));
    if (known.size() < 1024) known.insert(symbol, exists);
    return exists;
}

QImage image(const QString& symbol, int size, qreal devicePixelRatio, const QColor& tint) {
    if (size <= 0 || !hasSymbol(symbol)) return QImage();
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const int pixels = std::max(1, int(std::ceil(size * dpr)));
    // Drawn once per symbol, size, ratio and colour: every visible row paints the same few, and
    // an SVG is parsed and rendered for each drawing otherwise. Main thread only, like the views.
    static QHash<QString, QImage> drawings;
    const QString key = symbol + QLatin1Char('@') + QString::number(pixels) + QLatin1Char('/') + QString::number(dpr) +
                        QLatin1Char('#') + QString::number(tint.rgba64(), 16);
    const auto cached = drawings.constFind(key);
    if (cached != drawings.constEnd()) return *cached;
    if (drawings.size() >= 512) drawings.clear();
    QImage drawn(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QSvgRenderer renderer(resourcePath(symbol));
    {
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        // The SVG's own aspect inside the square (all of these are square, 16 by 16).
        QSizeF shape = renderer.defaultSize();
        if (shape.isEmpty()) shape = QSizeF(1, 1);
        shape.scale(pixels, pixels, Qt::KeepAspectRatio);
        renderer.render(&painter, QRectF((pixels - shape.width()) / 2, (pixels - shape.height()) / 2, shape.width(),
                                         shape.height()));
        // Keep the shape's coverage, take the colour: a template image tinted by its user.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(drawn.rect(), tint);
    }
    drawn.setDevicePixelRatio(dpr);
    drawings.insert(key, drawn);
    return drawn;
}

QIcon icon(const QString& symbol, const QColor& tint) {
    if (!hasSymbol(symbol)) return QIcon();
    return QIcon(new TintedSymbolEngine(symbol, tint));
}

QIcon symbolImage(const QString& symbol) {
    const QPalette palette = QApplication::palette();
    return icon(symbol, palette.color(QPalette::WindowText));
}

} // namespace IconProvider
