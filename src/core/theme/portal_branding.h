#pragma once
// The brand shown by the splash screen.
#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

class PortalBranding : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(QColor primaryColor MEMBER primaryColor CONSTANT)
    Q_PROPERTY(QColor secondaryColor MEMBER secondaryColor CONSTANT)
public:
    // The gradient runs from primaryColor (top left) to secondaryColor (bottom right).
    static const PortalBranding *getBranding();

    QString title = QStringLiteral("IPTV VIREMO");
    QString subtitle = QStringLiteral("P L A Y E R");
    QString icon = QStringLiteral("\uEF55"); // a flame, a glyph of the app's icon font (Icons.flame)
    QColor primaryColor = QColor(0xFFFF5A1F);
    QColor secondaryColor = QColor(0xFFFFB300);
};

// QML reaches the one app-wide instance as the singleton PortalBranding (module Viremo).
struct PortalBrandingQmlSingleton
{
    Q_GADGET
    QML_FOREIGN(PortalBranding)
    QML_NAMED_ELEMENT(PortalBranding)
    QML_SINGLETON
public:
    static PortalBranding *create(QQmlEngine *, QJSEngine *);
};
