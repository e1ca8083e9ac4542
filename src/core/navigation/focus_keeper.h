#pragma once
// Keeps keyboard focus somewhere, for a remote-control user who has no pointer to put it back.
// One mechanism for the whole window, installed with the key bindings:
// - it remembers, for each page of the navigator's stack and for each open pop-up, the control
//   that last held focus there;
// - when focus falls to nowhere (no control holds it: a pop-up closed, a page was popped or
//   pushed, the focused row went away with a rebuilt list, a layout switch hid the control) or
//   stays on a page that is no longer on top or behind an open modal pop-up, it gives focus,
//   after the current turn of the event loop, to the place where keys now belong: the topmost
//   pop-up, else the top page.
// There it picks, in this order: the control remembered for that place; a shown control with
// the same identity (its `focusKey` property, else its objectName: the same entry of a rebuilt
// list, the same logical control in another layout); the first row of the list the remembered
// control was in; the same for the controls that held focus there before it, latest first (the
// row that opened a player whose back button went away); a control that asks for focus
// (`autofocus`); the first control, top-left.
// A page that is itself the focus target (`holdsFocus: true`, a full-screen viewer whose keys
// the page answers) keeps focus it holds; anything else focus rests on is a container.
// Nothing of this is asked of the pop-ups or pages: any Qt Quick Controls pop-up and any page
// the navigator shows get it.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

class FocusKeeper : public QObject
{
    Q_OBJECT
public:
    // Installs the keeper on the window (owned by it); once per window.
    static FocusKeeper *install(QQuickWindow *window);
    static FocusKeeper *of(QQuickWindow *window);

    // Where keys belong now: the topmost open pop-up holding or taking keys, else the
    // navigator's top page, else the window's content.
    static QQuickItem *currentScope(QQuickWindow *window);
    // The navigator's top page as shown (the stack view's current page); null without one.
    static QQuickItem *topPage(QQuickWindow *window);
    // The identity of a control across rebuilds and layouts: `focusKey`, else objectName.
    static QString identityOf(const QQuickItem *control);

    // Gives focus back now when it is nowhere; true when it moved focus.
    bool restoreNow();
    // Focuses a control the app chose on purpose (a view answering a focus request while focus
    // was still being given back): it is remembered at once, as a control the user moved to,
    // so a layout switch right after it keeps it (or its counterpart).
    void adopt(QQuickItem *control);

private:
    explicit FocusKeeper(QQuickWindow *window);
    struct Memory
    {
        QPointer<QQuickItem> control;
        QString identity;
        QPointer<QQuickItem> view; // the list or grid the control was a row of
    };
    void onActiveFocusItemChanged();
    void remember(QQuickItem *control);
    void relocate();
    void scheduleCheck();
    void check();
    // The page or pop-up a control belongs to (the memory's key).
    QQuickItem *placeOf(QQuickItem *control) const;
    bool needsFocus(QQuickItem *scope) const;
    QQuickItem *pickIn(QQuickItem *scope) const;

    QPointer<QQuickWindow> m_window;
    static constexpr qsizetype kRemembered = 4; // controls remembered per place, latest first
    QHash<QQuickItem *, QList<Memory>> m_memory;
    QPointer<QQuickItem> m_lastControl;
    bool m_hadControl = false;
    bool m_lossPending = false;
    QMetaObject::Connection m_focusWatch[2];
    bool m_checkPending = false;
    int m_retries = 0;
};
