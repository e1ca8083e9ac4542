/*
 * Holds the path, name and zoom of the local image screen for QML. Each setter signals only a real
 * change, and the zoom is brought into range before it is stored.
 */
#include "apps/iptv_player/screens/local/iptv_local_image_screen_state.h"

#include <QtGlobal>
#include <cmath>

IptvLocalImageScreenState::IptvLocalImageScreenState(QObject *parent) : LocalFullScreenState(false, parent) {}

IptvLocalImageScreenState::~IptvLocalImageScreenState() { dispose(); }

void IptvLocalImageScreenState::setPath(const QString &path)
{
    if (m_path == path)
        return;
    m_path = path;
    emit pathChanged();
}

void IptvLocalImageScreenState::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

QUrl IptvLocalImageScreenState::source() const { return m_path.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_path); }

double IptvLocalImageScreenState::clampZoom(double zoom)
{
    // NaN has no order, so qBound could not bring it into range; it and the infinities reset the
    // zoom to 1.
    if (!std::isfinite(zoom))
        return 1.0;
    return qBound(kMinZoom, zoom, kMaxZoom);
}

void IptvLocalImageScreenState::setZoom(double zoom)
{
    const double z = clampZoom(zoom);
    // Compared after clamping, so zooming further at either limit emits nothing.
    if (qFuzzyCompare(z, m_zoom))
        return;
    m_zoom = z;
    emit zoomChanged();
}
