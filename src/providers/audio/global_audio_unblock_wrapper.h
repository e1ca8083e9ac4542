#pragma once
// Wraps the app's routes: the first pointer-down anywhere in the window plays
// the click once, which lets the platform play audio from then on. The press
// itself goes on to the views below untouched; later presses are not watched.
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

class GlobalAudioUnblockWrapper : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasInteracted READ hasInteracted NOTIFY hasInteractedChanged)
public:
    explicit GlobalAudioUnblockWrapper(QQuickItem *parent = nullptr);
    ~GlobalAudioUnblockWrapper() override;

    bool hasInteracted() const { return _hasInteracted; }

signals:
    void hasInteractedChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QQuickWindow *window);
    void onFirstPointerDown();

    QPointer<QQuickWindow> m_window;
    bool _hasInteracted = false;
};
