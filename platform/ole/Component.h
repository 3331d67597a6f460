// The interface of a hosted component: dispatch by dispid, persisted-state loading and the
// window it shows inside its container. A component is created from its CLSID by the registry.
#pragma once

#include "platform/ole/Guid.h"
#include "platform/ole/OleAuto.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <span>

namespace ole {

class IDispatch {
public:
    virtual ~IDispatch() = default;
    // Arguments as the platform passes them: rgvarg in reverse order; a property put carries
    // one named argument, DISPID_PROPERTYPUT. Failures are returned, never thrown.
    virtual HRESULT Invoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* excepInfo) = 0;
};

class IComponent : public IDispatch {
public:
    // Loads the persisted state handed over by the container (the stream's bytes).
    virtual HRESULT Load(std::span<const std::byte> stream) = 0;
    // Initialises a component that has no persisted state.
    virtual HRESULT InitNew() = 0;
    // Creates the component's window as a child of parent at rect (pixels) with the given id
    // and style. The window belongs to the window system: it is destroyed with its parent, and
    // the component must not touch it after WM_DESTROY.
    virtual HRESULT CreateControlWindow(HWND parent, const RECT& rect, UINT id, DWORD style,
                                        HWND* window) = 0;
};

using ComponentFactory = std::function<std::unique_ptr<IComponent>()>;

// The class registry: factories by CLSID. Registering a CLSID again replaces its factory,
// which lets tests put a recording component in the real one's place.
class ClassRegistry {
public:
    static ClassRegistry& instance();

    void registerClass(const CLSID& clsid, ComponentFactory factory);
    void unregisterClass(const CLSID& clsid);
    [[nodiscard]] bool isRegistered(const CLSID& clsid) const;
    // REGDB_E_CLASSNOTREG when nothing is registered, E_OUTOFMEMORY when the factory gives none.
    HRESULT create(const CLSID& clsid, std::unique_ptr<IComponent>& component) const;

private:
    std::map<CLSID, ComponentFactory> m_factories;
};

// Registers a factory at static initialisation and leaves it in place.
struct ClassRegistrar {
    ClassRegistrar(const CLSID& clsid, ComponentFactory factory) {
        ClassRegistry::instance().registerClass(clsid, std::move(factory));
    }
};

} // namespace ole
