#pragma once
// Floating notices at the bottom of the window, 4 s unless told otherwise; orange
// (the theme's colour) unless the notice sets its own.
#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

class SnackBarService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QColor color READ color NOTIFY changed)
    Q_PROPERTY(int durationMs READ durationMs NOTIFY changed)
    Q_PROPERTY(int serial READ serial NOTIFY changed)
public:
    static inline const QColor kOrange = QColor(0xFFFF6B00);
    static inline const QColor kRed = QColor(0xFFEF4444);
    static inline const QColor kGreen = QColor(0xFF10B981);
    static inline const QColor kOrangeRed = QColor(0xFFFF5A1F);

    static SnackBarService *instance();
    Q_INVOKABLE void show(const QString &text, const QColor &color = QColor(), int durationMs = 4000);

    QString text() const { return m_text; }
    QColor color() const { return m_color; }
    int durationMs() const { return m_durationMs; }
    int serial() const { return m_serial; } // raised on every notice, so equal texts show again

signals:
    void changed();

private:
    QString m_text;
    QColor m_color = kOrange;
    int m_durationMs = 4000;
    int m_serial = 0;
};

// QML reaches the one app-wide instance as the singleton SnackBar (module Viremo).
struct SnackBarServiceQmlSingleton
{
    Q_GADGET
    QML_FOREIGN(SnackBarService)
    QML_NAMED_ELEMENT(SnackBar)
    QML_SINGLETON
public:
    static SnackBarService *create(QQmlEngine *, QJSEngine *);
};
