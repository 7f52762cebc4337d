/*
 * Mirrors a list of categories in a combo box and reports the user's picks by id. m_shown holds
 * the id and name pairs behind the entries in the same order, so an index in the box is an index
 * in m_shown.
 */
#include "UI/Editors/CategoryPicker.h"

CategoryPicker::CategoryPicker(QWidget* parent) : QComboBox(parent) {
    // A menu on the field, not a second box inside it.
    setFrame(false);
    setStyleSheet(QStringLiteral("QComboBox { border: none; background: transparent; padding: 0px; }"));
    setPlaceholderText(QStringLiteral("Choose a category"));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setAccessibleName(QStringLiteral("Category"));
    // activated comes from user interaction, not from setCurrentIndex(), so show() never calls
    // onChosen.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_shown.size() && onChosen) onChosen(m_shown[index].first);
    });
}

void CategoryPicker::show(const QList<PromptCategory>& categories, const QString& chosenID) {
    QList<std::pair<QString, QString>> shown;
    shown.reserve(categories.size());
    for (const PromptCategory& c : categories) shown.append({c.id, c.name});
    if (shown != m_shown) {
        m_shown = shown;
        // Clearing and refilling moves the current index; blocked signals keep those steps from
        // observers.
        const QSignalBlocker blocker(this);
        clear();
        for (const auto& [id, name] : m_shown) addItem(name, id);
    }
    // Stays -1 for an unknown id, which shows the placeholder. It is applied after a rebuild
    // because clear() loses the previous choice.
    int chosen = -1;
    for (int i = 0; i < m_shown.size(); ++i)
        if (m_shown[i].first == chosenID) chosen = i;
    if (currentIndex() != chosen) {
        const QSignalBlocker blocker(this);
        setCurrentIndex(chosen);
    }
}
