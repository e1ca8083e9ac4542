#pragma once
// The local picture viewer: one picture from disk, centred, with pan and zoom
// between half and four times its fitted size.
#include "apps/iptv_player/screens/local/local_full_screen_state.h"

#include <QString>
#include <QUrl>

class IptvLocalImageScreenState : public LocalFullScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QUrl source READ source NOTIFY pathChanged)
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY zoomChanged)
public:
    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 4.0;

    explicit IptvLocalImageScreenState(QObject *parent = nullptr);
    ~IptvLocalImageScreenState() override;

    QString path() const { return m_path; }
    void setPath(const QString &path);
    QString name() const { return m_name; }
    void setName(const QString &name);
    // The file as a URL: a "#", "?" or "%" in its name stays part of the name.
    QUrl source() const;

    double zoom() const { return m_zoom; }
    // Stops at the limits.
    void setZoom(double zoom);
    Q_INVOKABLE void zoomBy(double factor) { setZoom(m_zoom * factor); }
    static double clampZoom(double zoom);

signals:
    void pathChanged();
    void nameChanged();
    void zoomChanged();

private:
    QString m_path;
    QString m_name;
    double m_zoom = 1.0;
};
