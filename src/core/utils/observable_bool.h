#pragma once
#include <QObject>

// A process-wide observable flag: listeners hear of every change of value, never of
// a value set again.
class ObservableBool : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool value READ value NOTIFY valueChanged)
public:
    explicit ObservableBool(bool initial = false, QObject *parent = nullptr) : QObject(parent), m_value(initial) {}
    bool value() const { return m_value; }
    void setValue(bool v)
    {
        if (v == m_value)
            return;
        m_value = v;
        emit valueChanged(v);
    }
signals:
    void valueChanged(bool value);

private:
    bool m_value;
};
