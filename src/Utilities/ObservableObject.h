#pragma once

#include <QObject>

// An object whose published properties announce every assignment through objectWillChange(),
// before the new value is stored. Views connect to it and re-render.
class ObservableObject : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void objectWillChange();
};
