#pragma once
// The app-wide key bindings, installed on the window: a key that no focused control
// took is handled here. Arrows move focus geometrically (not while a text field has
// focus: its arrows move the cursor), Enter and Select activate the focused control,
// Escape is Back through the global navigator, except in a text field, which it leaves
// first (for the nearest control below that is not a field, else in another direction).
// An open pop-up (dialog, drawer, menu) is a scope of its own: its arrows stay inside it,
// and Back closes the pop-up, never the screen under it; while a modal pop-up is open
// nothing behind it gets a key.
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

class AppKeyBindings : public QObject
{
    Q_OBJECT
public:
    // Installs the bindings on the window (owned by it).
    static AppKeyBindings *install(QQuickWindow *window);

    // Handles one key that no control took; true when it was taken. Activation keys act once
    // per press: their auto-repeats are swallowed.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false);
    // Activates a control: its click()/activate() method, else its activated()/clicked() signal.
    static bool activate(QQuickItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit AppKeyBindings(QQuickWindow *window);
    QPointer<QQuickWindow> m_window;
    bool m_delivering = false;
};
