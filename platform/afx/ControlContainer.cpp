#include "platform/afx/ControlContainer.h"

#include "platform/afx/Exceptions.h"
#include "platform/afx/Wnd.h"

#include <cstring>
#include <optional>

namespace {

// The argument types a parameter string may name.
VARIANT argumentFrom(BYTE type, va_list& args) {
    VARIANT v;
    const bool byRef = (type & 0x40) != 0;
    const VARTYPE vt = static_cast<VARTYPE>(type & ~0x40);
    if (byRef) {
        v.vt = static_cast<VARTYPE>(vt | VT_BYREF);
        v.byref = va_arg(args, void*);
        return v;
    }
    switch (vt) {
    case VT_I2:
        v.vt = VT_I2;
        v.iVal = static_cast<SHORT>(va_arg(args, int));
        break;
    case VT_I4:
        v.vt = VT_I4;
        v.lVal = static_cast<LONG>(va_arg(args, long));
        break;
    case VT_BOOL:
        v.vt = VT_BOOL;
        v.boolVal = va_arg(args, BOOL) ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_BSTR:
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(va_arg(args, LPCTSTR));
        break;
    case VT_VARIANT:
        VariantCopy(&v, va_arg(args, const VARIANT*));
        break;
    default:
        AfxThrowOleDispatchException(0, "unsupported argument type in a dispatch call");
    }
    return v;
}

std::optional<LONGLONG> integerOf(const VARIANT& v) {
    switch (v.vt) {
    case VT_I2:
        return v.iVal;
    case VT_I4:
    case VT_INT:
        return v.lVal;
    case VT_UI1:
        return v.bVal;
    case VT_BOOL:
        return v.boolVal;
    case VT_ERROR:
        return v.scode;
    default:
        return std::nullopt;
    }
}

// Converts a call's result to the type the caller asked for and stores it.
void storeResult(const VARIANT& result, VARTYPE vtRet, void* pvRet) {
    if (vtRet == VT_EMPTY || !pvRet) {
        return;
    }
    if (vtRet == VT_VARIANT) {
        VariantCopy(static_cast<VARIANT*>(pvRet), &result);
        return;
    }
    if (vtRet == VT_BSTR) {
        if (result.vt != VT_BSTR) {
            AfxThrowOleDispatchException(0, "a dispatch call returned no text");
        }
        *static_cast<CString*>(pvRet) = CString(result.bstrVal ? result.bstrVal : "");
        return;
    }
    const std::optional<LONGLONG> value = integerOf(result);
    if (!value) {
        CString text;
        text.Format("a dispatch call returned a value of type %u where type %u was expected",
                    static_cast<unsigned>(result.vt), static_cast<unsigned>(vtRet));
        AfxThrowOleDispatchException(0, text);
    }
    switch (vtRet) {
    case VT_I2:
        *static_cast<SHORT*>(pvRet) = static_cast<SHORT>(*value);
        break;
    case VT_I4:
        *static_cast<long*>(pvRet) = static_cast<long>(*value);
        break;
    case VT_BOOL:
        // VARIANT_TRUE travels back to the program as TRUE.
        *static_cast<BOOL*>(pvRet) = *value != 0 ? TRUE : FALSE;
        break;
    case VT_ERROR:
        *static_cast<SCODE*>(pvRet) = static_cast<SCODE>(*value);
        break;
    case VT_UI1:
        *static_cast<BYTE*>(pvRet) = static_cast<BYTE>(*value);
        break;
    default:
        AfxThrowOleDispatchException(0, "unsupported result type in a dispatch call");
    }
}

// Arguments in the platform's reverse order, cleared however the call ends.
class ArgumentList {
public:
    ~ArgumentList() {
        for (VARIANT& v : m_args) {
            VariantClear(&v);
        }
    }
    void push(VARIANT v) { m_args.insert(m_args.begin(), v); }
    VARIANT* data() { return m_args.empty() ? nullptr : m_args.data(); }
    [[nodiscard]] UINT size() const { return static_cast<UINT>(m_args.size()); }

private:
    std::vector<VARIANT> m_args;
};

void invoke(ole::IComponent* component, DISPID dispid, WORD flags, ArgumentList& args,
            VARTYPE vtRet, void* pvRet) {
    if (!component) {
        AfxThrowOleDispatchException(0, "the control has no component");
    }
    DISPPARAMS params;
    params.rgvarg = args.data();
    params.cArgs = args.size();
    DISPID named = DISPID_PROPERTYPUT;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    VARIANT result;
    EXCEPINFO info;
    const HRESULT hr = component->Invoke(dispid, flags, &params, &result, &info);
    if (FAILED(hr)) {
        CString description(info.bstrDescription ? info.bstrDescription : "");
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        VariantClear(&result);
        if (description.IsEmpty()) {
            description.Format("The hosted control failed member %ld: %s",
                               static_cast<long>(dispid),
                               static_cast<LPCTSTR>(AfxDescribeScode(hr)));
        }
        COleDispatchException e(description, 0, 0);
        e.m_scError = hr;
        throw e;
    }
    try {
        storeResult(result, vtRet, pvRet);
    } catch (...) {
        VariantClear(&result);
        throw;
    }
    VariantClear(&result);
}

} // namespace

std::optional<std::span<const std::byte>> AfxStreamOfCreationItem(std::span<const std::byte> data) {
    if (data.size() < 4) {
        return std::nullopt;
    }
    const auto b = [&](std::size_t i) {
        return static_cast<DWORD>(std::to_integer<BYTE>(data[i]));
    };
    const DWORD keyLength = b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
    if (keyLength > data.size() - 4) {
        return std::nullopt;
    }
    return data.subspan(4 + keyLength);
}

COleControlSite::COleControlSite(COleControlContainer* pCtrlCont) : m_pCtrlCont(pCtrlCont) {}

COleControlSite::~COleControlSite() = default;

HRESULT COleControlSite::CreateControl(REFCLSID clsid, DWORD dwStyle, const RECT& rect, UINT nID,
                                       const std::span<const std::byte>* pPersist,
                                       std::string& error) {
    m_clsid = clsid;
    m_dwStyle = dwStyle;
    m_nID = nID;
    HRESULT hr = ole::ClassRegistry::instance().create(clsid, m_component);
    if (FAILED(hr)) {
        error = "no component is registered under " + GuidToString(clsid);
        return hr;
    }
    hr = pPersist ? m_component->Load(*pPersist) : m_component->InitNew();
    if (FAILED(hr)) {
        error = "the component " + GuidToString(clsid) + " refused its persisted state";
        m_component.reset();
        return hr;
    }
    HWND hWnd = nullptr;
    hr = m_component->CreateControlWindow(m_pCtrlCont->m_pWnd->m_hWnd, rect, nID, dwStyle, &hWnd);
    if (FAILED(hr) || !hWnd) {
        error = "the component " + GuidToString(clsid) + " could not create its window";
        m_component.reset();
        return FAILED(hr) ? hr : E_FAIL;
    }
    m_hWnd = hWnd;
    return S_OK;
}

void COleControlSite::InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                                    const BYTE* pbParamInfo, va_list argList) {
    ArgumentList args;
    va_list copy;
    va_copy(copy, argList);
    try {
        for (const BYTE* p = pbParamInfo; p && *p; ++p) {
            args.push(argumentFrom(*p, copy));
        }
    } catch (...) {
        va_end(copy);
        throw;
    }
    va_end(copy);
    invoke(m_component.get(), dwDispID, wFlags, args, vtRet, pvRet);
}

void COleControlSite::GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) {
    ArgumentList args;
    invoke(m_component.get(), dwDispID, DISPATCH_PROPERTYGET, args, vtProp, pvProp);
}

void COleControlSite::SetPropertyV(DISPID dwDispID, VARTYPE vtProp, va_list argList) {
    const BYTE info[2] = {static_cast<BYTE>(vtProp), 0};
    InvokeHelperV(dwDispID, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, info, argList);
}

COleControlContainer::COleControlContainer(CWnd* pWnd) : m_pWnd(pWnd) {}

COleControlContainer::~COleControlContainer() = default;

COleControlSite* COleControlContainer::CreateSite(REFCLSID clsid, DWORD dwStyle, const RECT& rect,
                                                  UINT nID,
                                                  const std::span<const std::byte>* pPersist,
                                                  std::string& error) {
    auto site = std::make_unique<COleControlSite>(this);
    if (FAILED(site->CreateControl(clsid, dwStyle, rect, nID, pPersist, error))) {
        return nullptr;
    }
    m_sites.push_back(std::move(site));
    return m_sites.back().get();
}

HWND COleControlContainer::CreateControlFromTemplate(
    const win::DialogItemTemplate& item, const RECT& rect,
    const std::vector<win::DialogInitItem>& initItems, std::string& error) {
    const std::optional<GUID> clsid =
        item.windowClass.isOrdinal() ? std::nullopt : ParseGuid(item.windowClass.text);
    if (!clsid) {
        error = "the window class \"" + item.windowClass.toString() + "\" is not registered";
        return nullptr;
    }
    std::optional<std::span<const std::byte>> persist;
    for (const win::DialogInitItem& init : initItems) {
        if (init.controlId == static_cast<WORD>(item.id) &&
            (init.message == WM_OCC_LOADFROMSTREAM || init.message == WM_OCC_LOADFROMSTREAM_EX)) {
            persist = AfxStreamOfCreationItem(init.data);
            if (!persist) {
                error = "the creation data of control " + std::to_string(item.id) + " is too short";
                return nullptr;
            }
            break;
        }
    }
    COleControlSite* site = CreateSite(*clsid, item.style, rect, static_cast<UINT>(item.id),
                                       persist ? &*persist : nullptr, error);
    return site ? site->m_hWnd : nullptr;
}

COleControlSite* COleControlContainer::FindItem(UINT nID) const {
    for (const auto& site : m_sites) {
        if (site->m_nID == nID) {
            return site.get();
        }
    }
    return nullptr;
}

COleControlSite* COleControlContainer::FindSite(HWND hWnd) const {
    for (const auto& site : m_sites) {
        if (site->m_hWnd == hWnd) {
            return site.get();
        }
    }
    return nullptr;
}

// CWnd's members for hosted components.

BOOL CWnd::CreateControl(REFCLSID clsid, LPCTSTR pszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID, CFile*, BOOL, BSTR) {
    if (!pParentWnd || !pParentWnd->m_hWnd || m_hWnd) {
        return FALSE;
    }
    if (!pParentWnd->m_pCtrlCont) {
        return FALSE; // the parent hosts no components
    }
    std::string error;
    COleControlSite* site =
        pParentWnd->m_pCtrlCont->CreateSite(clsid, dwStyle, rect, nID, nullptr, error);
    if (!site || !SubclassWindow(site->m_hWnd)) {
        return FALSE;
    }
    m_pCtrlSite = site;
    site->m_pWndCtrl = this;
    if (pszWindowName) {
        SetWindowText(pszWindowName);
    }
    return TRUE;
}

namespace {
COleControlSite* requireSite(COleControlSite* site) {
    if (!site) {
        AfxThrowOleDispatchException(0, "the window is not bound to a hosted control");
    }
    return site;
}
} // namespace

void CWnd::InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                        const BYTE* pbParamInfo, ...) {
    COleControlSite* site = requireSite(m_pCtrlSite);
    va_list args;
    va_start(args, pbParamInfo);
    try {
        site->InvokeHelperV(dwDispID, wFlags, vtRet, pvRet, pbParamInfo, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void CWnd::GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const {
    requireSite(m_pCtrlSite)->GetProperty(dwDispID, vtProp, pvProp);
}

void CWnd::SetProperty(DISPID dwDispID, VARTYPE vtProp, ...) {
    COleControlSite* site = requireSite(m_pCtrlSite);
    va_list args;
    va_start(args, vtProp);
    try {
        site->SetPropertyV(dwDispID, vtProp, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}
