/*
 * Reads and writes one accessible element through AT-SPI, translating its roles to AX names and
 * its text offsets to UTF-16 units. Most methods first pass usable(), then time each request; a
 * time-out sets m_abandoned, after which later requests return early until beginOperation clears
 * it. An element made by application() has no accessible object and answers from its process id
 * alone. Text ranges depend on toolkit(), which decides whether offsets need converting against
 * the text from value().
 */
#include "System/linux/AtspiElement.h"

#include "System/linux/AtspiLimits.h"

#include <atspi/atspi.h>

#include <QElapsedTimer>

#include <limits>

#include <unistd.h>

namespace {
// Measures one call: a call that failed after (nearly) the whole time-out means the
// application does not answer.
class Call {
public:
    // The timer starts here, so a Call is created directly before the request it measures.
    Call(bool& abandoned) : m_abandoned(abandoned) { m_timer.start(); }
    GError** error() { return &m_error; }
    // True when the call succeeded; records a time-out.
    bool finish() {
        // The time is taken before anything else. A quick failure only returns false, and a slow
        // success is still a success; only slow and failed together mark the element abandoned.
        const bool slow = AtspiLimits::timedOut(m_timer.elapsed());
        const bool failed = m_error != nullptr;
        if (m_error) g_clear_error(&m_error);
        if (slow && failed) m_abandoned = true;
        return !failed;
    }
    ~Call() {
        if (m_error) g_clear_error(&m_error);
    }

private:
    bool& m_abandoned;
    QElapsedTimer m_timer;
    GError* m_error = nullptr;
};

template <typename T> struct Unref {
    T* object;
    ~Unref() {
        if (object) g_object_unref(object);
    }
};

// Joins the words of an AT-SPI role name with capitals: "push button" becomes "AXPushButton".
QString camelRole(const char* name) {
    QString result = QStringLiteral("AX");
    for (const QString& word : QString::fromUtf8(name).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        result += word.left(1).toUpper() + word.mid(1);
    return result;
}
} // namespace

AtspiElement::AtspiElement(AtspiAccessible* accessible)
    : m_accessible(accessible ? static_cast<AtspiAccessible*>(g_object_ref(accessible)) : nullptr) {}

// Marking the process id as read keeps processIdentifier from asking the bus, which it could not
// do without an accessible object.
std::shared_ptr<AtspiElement> AtspiElement::application(qint32 processIdentifier) {
    std::shared_ptr<AtspiElement> element(new AtspiElement());
    element->m_pid = processIdentifier;
    element->m_pidRead = true;
    return element;
}

AtspiElement::~AtspiElement() {
    if (m_accessible) g_object_unref(m_accessible);
}

// Gives an application that timed out earlier another chance; without this call the element stays
// unusable after a single time-out.
void AtspiElement::beginOperation() { m_abandoned = false; }

std::optional<qint32> AtspiElement::processIdentifier() {
    if (m_pidRead || !m_accessible) return m_pid;
    // Answered by the bus, not by the application.
    Call call(m_abandoned);
    const guint pid = atspi_accessible_get_process_id(m_accessible, call.error());
    // A failed read is not cached, so the next call asks again. A successful answer of 0 is cached
    // but leaves m_pid untouched.
    if (!call.finish()) return std::nullopt;
    m_pidRead = true;
    if (pid > 0) m_pid = static_cast<qint32>(pid);
    return m_pid;
}

bool AtspiElement::usable() {
    if (!m_accessible || m_abandoned) return false;
    // A call into this very process would wait on ourselves.
    const std::optional<qint32> pid = processIdentifier();
    // An unknown process id does not rule the element out. The flag is tested a second time
    // because reading the id may itself have timed out.
    return !(pid && *pid == static_cast<qint32>(getpid())) && !m_abandoned;
}

std::optional<QList<int>> AtspiElement::states() {
    if (!usable()) return std::nullopt;
    QElapsedTimer timer;
    timer.start();
    AtspiStateSet* set = atspi_accessible_get_state_set(m_accessible);
    // The guard stands before the time-out check so that the state set is released on each return
    // path.
    Unref<AtspiStateSet> guard{set};
    if (AtspiLimits::timedOut(timer.elapsed())) {
        m_abandoned = true;
        return std::nullopt;
    }
    if (!set) return std::nullopt;
    QList<int> result;
    GArray* array = atspi_state_set_get_states(set);
    for (guint i = 0; array && i < array->len; ++i) result.append(g_array_index(array, AtspiStateType, i));
    if (array) g_array_free(array, TRUE);
    return result;
}

bool AtspiElement::isFocused() {
    const auto set = states();
    // A defunct element may still carry the focused state, but its object no longer exists in the
    // application.
    return set && set->contains(ATSPI_STATE_FOCUSED) && !set->contains(ATSPI_STATE_DEFUNCT);
}

std::optional<QString> AtspiElement::role() {
    if (!m_accessible) return QStringLiteral("AXApplication");
    if (!usable()) return std::nullopt;
    Call call(m_abandoned);
    const AtspiRole role = atspi_accessible_get_role(m_accessible, call.error());
    if (!call.finish()) return std::nullopt;
    switch (role) {
    case ATSPI_ROLE_APPLICATION: return QStringLiteral("AXApplication");
    // A password field has the same role as a plain one; subrole() tells them apart.
    case ATSPI_ROLE_PASSWORD_TEXT: return QStringLiteral("AXTextField");
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_ENTRY: {
        // Single-line and multi-line fields share these AT-SPI roles, so the states decide. If
        // they cannot be read the role is unknown rather than guessed.
        const auto set = states();
        if (!set) return std::nullopt;
        return set->contains(ATSPI_STATE_MULTI_LINE) ? QStringLiteral("AXTextArea") : QStringLiteral("AXTextField");
    }
    break;
    case ATSPI_ROLE_DOCUMENT_TEXT:
    case ATSPI_ROLE_PARAGRAPH:
    case ATSPI_ROLE_TERMINAL: return QStringLiteral("AXTextArea");
    default: {
        gchar* name = atspi_role_get_name(role);
        const QString result = camelRole(name ? name : "unknown");
        g_free(name);
        return result;
    }
    }
}

std::optional<QString> AtspiElement::subrole() {
    if (!m_accessible || !usable()) return std::nullopt;
    Call call(m_abandoned);
    const AtspiRole role = atspi_accessible_get_role(m_accessible, call.error());
    if (!call.finish()) return std::nullopt;
    if (role == ATSPI_ROLE_PASSWORD_TEXT) return QStringLiteral("AXSecureTextField");
    return std::nullopt;
}

std::optional<bool> AtspiElement::isValueSettable() {
    if (!m_accessible) return false;
    if (!usable()) return std::nullopt;
    QElapsedTimer timer;
    timer.start();
    AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(m_accessible);
    Unref<AtspiEditableText> guard{editable};
    if (AtspiLimits::timedOut(timer.elapsed())) {
        m_abandoned = true;
        return std::nullopt;
    }
    // False is a definite no, here because the element offers no editable text interface; an empty
    // result means that the application gave no usable answer.
    if (!editable) return false;
    const auto set = states();
    if (!set) return std::nullopt;
    return set->contains(ATSPI_STATE_EDITABLE) && !set->contains(ATSPI_STATE_READ_ONLY);
}

std::optional<QString> AtspiElement::value() {
    if (!m_accessible || !usable()) return std::nullopt;
    AtspiText* text = atspi_accessible_get_text_iface(m_accessible);
    Unref<AtspiText> guard{text};
    if (!text || m_abandoned) return std::nullopt;
    Call call(m_abandoned);
    // An end offset of -1 asks for the text up to its end.
    gchar* contents = atspi_text_get_text(text, 0, -1, call.error());
    if (!call.finish() || !contents) {
        g_free(contents);
        return std::nullopt;
    }
    QString result = QString::fromUtf8(contents);
    g_free(contents);
    if (toolkit() == Toolkit::gecko) return withoutGeckoPlaceholders(result);
    return result;
}

QString AtspiElement::withoutGeckoPlaceholders(const QString& accessibleText) {
    // Gecko counts its offsets in UTF-16 units and stands a U+FEFF in for the second unit of
    // every character outside the BMP; the field itself holds no such character.
    QString text;
    text.reserve(accessibleText.size());
    for (qsizetype i = 0; i < accessibleText.size(); ++i) {
        text += accessibleText.at(i);
        // For U+1F600 the input is D83D DE00 FEFF: at the low surrogate the next unit is skipped,
        // leaving D83D DE00. A U+FEFF that does not follow a surrogate pair is kept.
        if (accessibleText.at(i).isLowSurrogate() && i > 0 && accessibleText.at(i - 1).isHighSurrogate() &&
            i + 1 < accessibleText.size() && accessibleText.at(i + 1) == QChar(0xFEFF))
            ++i;
    }
    return text;
}

AtspiElement::Toolkit AtspiElement::toolkit() {
    // The callers here have already checked m_accessible. Only a successful answer is cached;
    // after a failure the toolkit counts as other for this call and is asked for again next time.
    if (!m_toolkit) {
        // Only the application object answers the toolkit name.
        Call call(m_abandoned);
        AtspiAccessible* application = atspi_accessible_get_application(m_accessible, call.error());
        Unref<AtspiAccessible> guard{application};
        if (!call.finish() || !application) return Toolkit::other;
        Call nameCall(m_abandoned);
        gchar* toolkit = atspi_accessible_get_toolkit_name(application, nameCall.error());
        const bool ok = nameCall.finish();
        const QString name = QString::fromUtf8(toolkit ? toolkit : "");
        g_free(toolkit);
        if (!ok) return Toolkit::other;
        if (name.startsWith(QLatin1String("Qt"), Qt::CaseInsensitive)) m_toolkit = Toolkit::qt;
        else if (name.compare(QLatin1String("Gecko"), Qt::CaseInsensitive) == 0) m_toolkit = Toolkit::gecko;
        else m_toolkit = Toolkit::other;
    }
    return *m_toolkit;
}

// Offsets from Qt and Gecko are taken as UTF-16 units, those from other toolkits as code points.
bool AtspiElement::countsUtf16() { return toolkit() != Toolkit::other; }

qint64 AtspiElement::toUtf16(qint64 offset, const QString& text) {
    if (countsUtf16()) return offset;
    qint64 units = 0;
    qint64 points = 0;
    while (points < offset && units < text.size()) {
        // In "a", U+1F600, "b", code point offset 2 passes one unit for the letter and two for the
        // pair, giving UTF-16 offset 3.
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
        ++points;
    }
    // An offset past the end keeps its excess: offset 5 in that text of 3 code points and 4 units
    // becomes 4 + 2 = 6.
    return units + (offset - points);
}

qint64 AtspiElement::fromUtf16(qint64 offset, const QString& text) {
    if (countsUtf16()) return offset;
    // The reverse of toUtf16, with the excess carried over too: in the same text 3 becomes 2, and
    // 6 becomes 3 + 2 = 5.
    const qint64 inside = std::min<qint64>(offset, text.size());
    return text.left(inside).toUcs4().size() + (offset - inside);
}

std::optional<TextRange> AtspiElement::selectedTextRange() {
    if (!m_accessible || !usable()) return std::nullopt;
    AtspiText* text = atspi_accessible_get_text_iface(m_accessible);
    Unref<AtspiText> guard{text};
    if (!text || m_abandoned) return std::nullopt;
    qint64 start = 0;
    qint64 end = 0;
    {
        Call call(m_abandoned);
        const gint count = atspi_text_get_n_selections(text, call.error());
        if (!call.finish()) return std::nullopt;
        // Only the first selection is reported. Without one the caret gives a range of length 0.
        if (count > 0) {
            Call selectionCall(m_abandoned);
            AtspiRange* range = atspi_text_get_selection(text, 0, selectionCall.error());
            const bool ok = selectionCall.finish();
            if (!ok || !range) {
                g_free(range);
                return std::nullopt;
            }
            // The two ends may come in either order, so they are sorted to keep the length from
            // going negative.
            start = std::min(range->start_offset, range->end_offset);
            end = std::max(range->start_offset, range->end_offset);
            g_free(range);
        } else {
            Call caretCall(m_abandoned);
            const gint caret = atspi_text_get_caret_offset(text, caretCall.error());
            if (!caretCall.finish() || caret < 0) return std::nullopt;
            start = end = caret;
        }
    }
    if (countsUtf16()) return TextRange{start, end - start};
    // If asking for the toolkit timed out, the unit of the offsets is unknown and no range is
    // returned.
    if (m_abandoned) return std::nullopt;
    const std::optional<QString> contents = value();
    if (!contents) return std::nullopt;
    // Both ends are converted before subtracting, because the length changes as well: code points
    // 1 to 2 around U+1F600 become location 1 and length 2.
    const qint64 start16 = toUtf16(start, *contents);
    return TextRange{start16, toUtf16(end, *contents) - start16};
}

bool AtspiElement::setValue(const QString& value) {
    if (!m_accessible || !usable()) return false;
    AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(m_accessible);
    Unref<AtspiEditableText> guard{editable};
    if (!editable || m_abandoned) return false;
    Call call(m_abandoned);
    const gboolean written = atspi_editable_text_set_text_contents(editable, value.toUtf8().constData(), call.error());
    // finish() runs first so that a time-out is recorded and the error cleared even when the
    // application refused the text.
    return call.finish() && written;
}

bool AtspiElement::setSelectedTextRange(TextRange range) {
    if (!m_accessible || !usable() || range.location < 0 || range.length < 0) return false;
    AtspiText* text = atspi_accessible_get_text_iface(m_accessible);
    Unref<AtspiText> guard{text};
    if (!text || m_abandoned) return false;
    qint64 start = range.location;
    qint64 end = range.location + range.length;
    // Code point offsets can only be worked out from the current text, so a failed read of the
    // value ends the call before anything is changed.
    if (!countsUtf16()) {
        const std::optional<QString> contents = value();
        if (!contents) return false;
        start = fromUtf16(start, *contents);
        end = fromUtf16(end, *contents);
    }
    // AT-SPI takes offsets as gint. The start is not beyond the end, so checking the end covers
    // both casts.
    if (end > std::numeric_limits<gint>::max()) return false;
    Call call(m_abandoned);
    // An empty range has nothing to select and moves the caret instead.
    const gboolean done = start == end
                              ? atspi_text_set_caret_offset(text, static_cast<gint>(start), call.error())
                              : atspi_text_add_selection(text, static_cast<gint>(start), static_cast<gint>(end), call.error());
    return call.finish() && done;
}
