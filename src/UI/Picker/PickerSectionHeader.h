#pragma once

#include <QWidget>

class ThemedLabel;

// The title of one section of the picker's results, with its subtitle at the trailing edge
// ("Recent" and the library's sync state, "Skills" and "Reusable instructions").
class PickerSectionHeader final : public QWidget {
    Q_OBJECT
public:
    explicit PickerSectionHeader(QWidget* parent = nullptr);

    // The first section has no room above its header.
    void present(const QString& title, const QString& subtitle, bool first);

    ThemedLabel* titleLabel() const { return m_title; }
    ThemedLabel* subtitleLabel() const { return m_subtitle; }

private:
    ThemedLabel* m_title = nullptr;
    ThemedLabel* m_subtitle = nullptr;
    std::optional<bool> m_first;
};
