/*
 * Builds the sign-in prompt once and afterwards only refreshes its texts and the button. The
 * constructor lays the widgets out, then lets one observer watch both the hub and the picker
 * state. A change in either leads to render(), which reads the shortcut, the account and the
 * configuration afresh from AppState and keeps no copy of them.
 */
#include "UI/Picker/SignInStateView.h"

#include "State/AppState.h"
#include "UI/Common/ProminentButton.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Picker/PickerStateFrame.h"
#include "UI/Picker/PickerViewState.h"

#include <QVBoxLayout>

SignInStateView::SignInStateView(AppState& appState, PickerViewState& picker, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_picker(picker), m_observer(this, [this] { render(); }) {
    QVBoxLayout* column = PickerStateFrame::begin(this, QStringLiteral("person.crop.circle.badge.checkmark"),
                                                  Theme::Role::accent, QStringLiteral("Connect Kestavine"));

    m_explanation = new ThemedLabel(QString(), Theme::TextStyle::body, {Theme::Role::secondary});
    m_explanation->setWordWrap(true);
    column->addWidget(m_explanation);

    m_button = new ProminentButton(QStringLiteral("Sign In with Google"));
    column->addWidget(m_button, 0, Qt::AlignLeft);
    // The picker is asked for its window at the click, so signIn() gets the window of that moment
    // and not the one known at construction.
    connect(m_button, &QPushButton::clicked, this, [this] { m_appState.signIn(m_picker.window().data()); });

    m_error = new ThemedLabel(QString(), Theme::TextStyle::caption, {Theme::Role::red});
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    PickerStateFrame::finish(column);

    // Comes after the widgets are made, because render() uses all three without checking them.
    m_observer.observeHub(appState);
    m_observer.observe(&picker);
    m_observer.renderNow();
}

QString SignInStateView::explanation(const QString& shortcutLabel) {
    return QStringLiteral("Sign in with Google to sync your library. Once connected, click into any text field and press ") +
           shortcutLabel + QStringLiteral(" to insert.");
}

void SignInStateView::render() {
    m_explanation->setTextIfChanged(explanation(m_appState.preferences().preferredShortcut().displayLabel()));
    const AccountProviding& account = m_appState.authService();
    const bool authenticating = account.isSigningIn();
    const QString title = authenticating ? QStringLiteral("Signing In...") : QStringLiteral("Sign In with Google");
    // A longer or shorter title needs another width, so the layout is told to ask for the size
    // again, but only when the title really changed.
    if (m_button->text() != title) {
        m_button->setText(title);
        m_button->updateGeometry();
    }
    // One sign-in at a time: the button is off while one runs, and also while there is a
    // configuration issue.
    ViewObserver::setEnabled(m_button, !authenticating && !m_appState.configurationIssue());
    const auto error = account.signInErrorMessage();
    // Without an error the text is emptied as well as hidden, so an old message does not linger in
    // the label.
    m_error->setTextIfChanged(error.value_or(QString()));
    ViewObserver::setVisible(m_error, error.has_value());
}
