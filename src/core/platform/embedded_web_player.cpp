/*
 * Sets process-wide state for the web engine: one Qt attribute and, for root, an environment
 * variable unless already filled.
 */
#include "core/platform/embedded_web_player.h"

#include <QCoreApplication>
#include <unistd.h>

namespace EmbeddedWebPlayer {
void prepareProcess()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}
} // namespace EmbeddedWebPlayer
