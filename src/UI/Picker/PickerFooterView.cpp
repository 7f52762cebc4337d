#include "UI/Picker/PickerFooterView.h"

#include "State/AppState.h"
#include "UI/Picker/PickerViewState.h"

#include <QVBoxLayout>

PickerFooterView::PickerFooterView(AppState& appState, PickerViewState& picker, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_picker(picker) {
    new QVBoxLayout(this);
}
