#pragma once
// Each area registers its QML types from its own file:
//   static const bool registered = QmlRegistry::add([] { qmlRegisterType<...>(...); });
// The host runs every registration once before the QML engine loads.
#include <functional>

namespace QmlRegistry {
bool add(std::function<void()> registration);
void registerAll();
} // namespace QmlRegistry
