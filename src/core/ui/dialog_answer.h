#pragma once
// The one answer of one dialog shown by a coroutine: made per showing, answered once,
// awaited with qCoro(answer, &DialogAnswer::answered). A fresh object per showing keeps
// a late or repeated answer from reaching a coroutine that has already moved on.
#include <QObject>

class DialogAnswer : public QObject
{
    Q_OBJECT
public:
    explicit DialogAnswer(QObject *parent = nullptr) : QObject(parent) {}
    bool isAnswered() const { return m_answered; }
    void answer(bool value)
    {
        if (m_answered)
            return;
        m_answered = true;
        emit answered(value);
    }

signals:
    void answered(bool value);

private:
    bool m_answered = false;
};
