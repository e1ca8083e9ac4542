#pragma once
// The scroll offset of one scrolling view, owned by a screen. The view reports its
// offset (offsetChanged) and follows jumpTo while it is attached; it says so itself
// (attached: true, false again when it goes), so no view item is held here.
#include <QObject>
#include <QtQml/qqmlregistration.h>

class ScrollController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen state")
    Q_PROPERTY(qreal offset READ offset WRITE setOffset NOTIFY offsetChanged)
    Q_PROPERTY(bool attached READ hasClients WRITE setAttached NOTIFY attachedChanged)
    Q_PROPERTY(bool hasClients READ hasClients NOTIFY attachedChanged)
public:
    explicit ScrollController(QObject *parent = nullptr) : QObject(parent) {}
    qreal offset() const { return m_offset; }
    // The view's own scroll (a user scroll): listeners hear of it.
    void setOffset(qreal offset)
    {
        if (qFuzzyCompare(offset + 1, m_offset + 1))
            return;
        m_offset = offset;
        emit offsetChanged(m_offset);
    }
    // A jump asked by code: the view moves and listeners hear of it as of any scroll.
    Q_INVOKABLE void jumpTo(qreal offset)
    {
        setOffset(offset);
        emit jumpRequested(offset);
    }
    void setAttached(bool attached)
    {
        if (attached == m_attached)
            return;
        m_attached = attached;
        emit attachedChanged();
    }
    bool hasClients() const { return m_attached; }

signals:
    void offsetChanged(qreal offset);
    void jumpRequested(qreal offset);
    void attachedChanged();

private:
    qreal m_offset = 0;
    bool m_attached = false;
};
