// The control container: hosts components (controls whose template class is a CLSID) in a
// window, each through a control site that owns the component and drives it by dispid.
#pragma once

#include "platform/afx/DispatchArgument.h"
#include "platform/afx/String.h"
#include "platform/ole/Component.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CWnd;
class COleControlContainer;

class COleControlSite {
public:
    explicit COleControlSite(COleControlContainer* pCtrlCont);
    ~COleControlSite();
    COleControlSite(const COleControlSite&) = delete;
    COleControlSite& operator=(const COleControlSite&) = delete;

    // Creates the component, loads its persisted state (or initialises it anew) and has it
    // create its window. On failure the error says why and nothing is left.
    HRESULT CreateControl(REFCLSID clsid, DWORD dwStyle, const RECT& rect, UINT nID,
                          const std::span<const std::byte>* pPersist, std::string& error);

    // Throws COleDispatchException when the arguments do not match the parameter string.
    void InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                      const BYTE* pbParamInfo, std::span<const afx_dispatch::Argument> arguments);
    void GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp);
    void SetProperty(DISPID dwDispID, VARTYPE vtProp, const afx_dispatch::Argument& arg);

    [[nodiscard]] ole::IComponent* GetComponent() const { return m_component.get(); }

    COleControlContainer* m_pCtrlCont;
    HWND m_hWnd = nullptr;
    UINT m_nID = 0;
    CLSID m_clsid{};
    DWORD m_dwStyle = 0;
    CWnd* m_pWndCtrl = nullptr; // the object bound to the control, if any

private:
    std::unique_ptr<ole::IComponent> m_component;
};

class COleControlContainer {
public:
    explicit COleControlContainer(CWnd* pWnd);
    ~COleControlContainer();
    COleControlContainer(const COleControlContainer&) = delete;
    COleControlContainer& operator=(const COleControlContainer&) = delete;

    COleControlSite* CreateSite(REFCLSID clsid, DWORD dwStyle, const RECT& rect, UINT nID,
                                const std::span<const std::byte>* pPersist, std::string& error);

    [[nodiscard]] COleControlSite* FindItem(UINT nID) const;
    [[nodiscard]] COleControlSite* FindSite(HWND hWnd) const;

    CWnd* m_pWnd;

private:
    std::vector<std::unique_ptr<COleControlSite>> m_sites;
};

// The persisted state inside a load-from-stream creation item: the item starts with a 32-bit
// length of a licence key, then the key, then the stream. Null when the item is too short.
std::optional<std::span<const std::byte>> AfxStreamOfCreationItem(std::span<const std::byte> data);
