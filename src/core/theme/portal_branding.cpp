#include "core/theme/portal_branding.h"

#include <QtQml>

const PortalBranding *PortalBranding::getBranding()
{
    static PortalBranding *branding = new PortalBranding();
    return branding;
}

PortalBranding *PortalBrandingQmlSingleton::create(QQmlEngine *, QJSEngine *)
{
    PortalBranding *branding = const_cast<PortalBranding *>(PortalBranding::getBranding());
    QJSEngine::setObjectOwnership(branding, QJSEngine::CppOwnership);
    return branding;
}
