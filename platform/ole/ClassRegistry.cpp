/*
 * Maps each CLSID to a factory in one shared registry and builds components from it on request.
 */
#include "platform/ole/Component.h"

#include <new>

namespace ole {

ClassRegistry& ClassRegistry::instance() {
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::registerClass(const CLSID& clsid, ComponentFactory factory) {
    m_factories.insert_or_assign(clsid, std::move(factory));
}

void ClassRegistry::unregisterClass(const CLSID& clsid) {
    m_factories.erase(clsid);
}

bool ClassRegistry::isRegistered(const CLSID& clsid) const {
    return m_factories.find(clsid) != m_factories.end();
}

HRESULT ClassRegistry::create(const CLSID& clsid, std::unique_ptr<IComponent>& component) const {
    component.reset();
    const auto found = m_factories.find(clsid);
    // An entry may hold an empty std::function, whose call would throw; create treats it as
    // unregistered although isRegistered finds the entry.
    if (found == m_factories.end() || !found->second) {
        return REGDB_E_CLASSNOTREG;
    }
    // Exceptions other than bad_alloc pass through to the caller.
    try {
        component = found->second();
    } catch (const std::bad_alloc&) {
        component.reset();
    }
    return component ? S_OK : E_OUTOFMEMORY;
}

} // namespace ole
