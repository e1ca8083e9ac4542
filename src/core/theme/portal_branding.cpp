#include "core/theme/portal_branding.h"

#include "core/qml_registry.h"

#include <QtQml>

const PortalBranding *PortalBranding::getBranding()
{
    static PortalBranding *branding = new PortalBranding();
    return branding;
}

namespace {
const bool registered = QmlRegistry::add([] {
    qmlRegisterSingletonInstance("Viremo.Core", 1, 0, "PortalBranding", const_cast<PortalBranding *>(PortalBranding::getBranding()));
});
}
