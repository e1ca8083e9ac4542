#include "core/navigation/arrow_focus.h"

#include "core/navigation/directional_focus.h"
#include "core/qml_registry.h"

#include <QtQml>

namespace {
const bool registered = QmlRegistry::add([] {
    qmlRegisterSingletonType<ArrowFocus>("Viremo", 1, 0, "ArrowFocus",
                                         [](QQmlEngine *, QJSEngine *) -> QObject * { return new ArrowFocus; });
});
} // namespace

bool ArrowFocus::moveFrom(QQuickItem *from, int key)
{
    if (!from || !from->window())
        return false;
    using D = DirectionalFocus::Direction;
    D direction;
    switch (key) {
    case Qt::Key_Up: direction = D::Up; break;
    case Qt::Key_Down: direction = D::Down; break;
    case Qt::Key_Left: direction = D::Left; break;
    case Qt::Key_Right: direction = D::Right; break;
    default: return false;
    }
    DirectionalFocus::move(from->window(), direction);
    return true;
}
