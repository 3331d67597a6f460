/*
 * Hosts components in a window and turns typed dispatch calls into Invoke calls on them. Creation
 * runs from CWnd::CreateControl or AfxCreateControlFromTemplate through CreateSite, which keeps a
 * site once its component has its state and its window. Calls run from a CWnd through its bound
 * site to invoke, which converts the result or throws. The container owns the sites and a site
 * owns its component, while the links between a CWnd and its site are plain pointers.
 */
#include "platform/afx/ControlContainer.h"
#include "platform/afx/ControlTemplate.h"

#include "platform/afx/Exceptions.h"
#include "platform/afx/Wnd.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace {

[[noreturn]] void throwMismatch(std::size_t index, BYTE type, const char* why) {
    CString text;
    // The index counts from 0, but the message numbers arguments from 1.
    text.Format("dispatch argument %u does not match its parameter type 0x%02X: %s",
                static_cast<unsigned>(index + 1), static_cast<unsigned>(type), why);
    AfxThrowOleDispatchException(0, text);
}

// The VARIANT for one argument, once it is seen to be of the type its parameter byte names.
VARIANT argumentFrom(std::size_t index, BYTE type, const afx_dispatch::Argument& arg) {
    VARIANT v;
    // Bit 0x40 of a parameter byte marks a by-reference argument and the other bits are the
    // VARTYPE. For example, 0x43 is VT_I4 (3) by reference and becomes VT_I4 | VT_BYREF.
    const VARTYPE vt = static_cast<VARTYPE>(type & ~0x40);
    if ((type & 0x40) != 0) {
        const auto* ref = std::get_if<afx_dispatch::Reference>(&arg);
        if (!ref) {
            throwMismatch(index, type, "a by-reference parameter needs an address");
        }
        if (ref->pointee != vt) {
            throwMismatch(index, type, "the address is of another type");
        }
        v.vt = static_cast<VARTYPE>(vt | VT_BYREF);
        // The component gets the caller's own address, so the variable must outlive the call.
        v.byref = ref->address;
        return v;
    }
    const auto* integer = std::get_if<afx_dispatch::Integer>(&arg);
    switch (vt) {
    case VT_I2:
        // The argument must have been passed as a short; an int is refused here even when its
        // value would fit.
        if (!integer || !integer->isShort) {
            throwMismatch(index, type, "a VT_I2 parameter needs a short");
        }
        v.vt = VT_I2;
        v.iVal = static_cast<SHORT>(integer->value);
        break;
    case VT_I4:
        if (!integer || integer->value < INT32_MIN || integer->value > INT32_MAX) {
            throwMismatch(index, type, "a VT_I4 parameter needs a 32-bit integer");
        }
        v.vt = VT_I4;
        v.lVal = static_cast<LONG>(integer->value);
        break;
    case VT_BOOL:
        if (!integer) {
            throwMismatch(index, type, "a VT_BOOL parameter needs a BOOL");
        }
        v.vt = VT_BOOL;
        // A dispatch boolean is -1 or 0, so a nonzero BOOL such as 1 becomes VARIANT_TRUE (-1).
        v.boolVal = integer->value ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_BSTR: {
        const auto* text = std::get_if<LPCTSTR>(&arg);
        if (!text) {
            throwMismatch(index, type, "a VT_BSTR parameter needs text");
        }
        v.vt = VT_BSTR;
        // The VARIANT owns this copy of the text, and ArgumentList frees it after the call.
        v.bstrVal = SysAllocString(*text);
        break;
    }
    case VT_VARIANT: {
        const auto* variant = std::get_if<const VARIANT*>(&arg);
        if (!variant || !*variant) {
            throwMismatch(index, type, "a VT_VARIANT parameter needs the address of a VARIANT");
        }
        // A copy is passed because ArgumentList clears its VARIANTs, which must not release what
        // the caller's own one holds.
        VariantCopy(&v, *variant);
        break;
    }
    default:
        throwMismatch(index, type, "the parameter type is not supported");
    }
    return v;
}

// Widens the integer-like results to one type so that storeResult can convert between them. A
// VT_BOOL comes out as -1 or 0, and text or an empty result gives none.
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
    // The caller wants no result, so whatever the component returned is ignored and is not an
    // error.
    if (vtRet == VT_EMPTY || !pvRet) {
        return;
    }
    if (vtRet == VT_VARIANT) {
        // VariantCopy clears its destination first, so pvRet must point to an initialised VARIANT,
        // just as the text case below needs a constructed CString.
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
    // vtRet alone decides how many bytes are written, so the caller's variable must have the
    // matching type. VT_BOOL writes a whole BOOL, not the two bytes of a VARIANT_BOOL.
    switch (vtRet) {
    case VT_I2:
        *static_cast<SHORT*>(pvRet) = static_cast<SHORT>(*value);
        break;
    case VT_I4:
        *static_cast<LONG*>(pvRet) = static_cast<LONG>(*value);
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
    // Takes over what v holds. Inserting at the front reverses the order: pushing a, b, c leaves
    // c, b, a, as DISPPARAMS expects.
    void push(VARIANT v) { m_args.insert(m_args.begin(), v); }
    VARIANT* data() { return m_args.empty() ? nullptr : m_args.data(); }
    [[nodiscard]] UINT size() const { return static_cast<UINT>(m_args.size()); }

private:
    std::vector<VARIANT> m_args;
};

// Makes the call and stores its result. The list keeps its arguments and clears them when the
// caller's scope ends, while the result and the error strings are released here.
void invoke(ole::IComponent* component, DISPID dispid, WORD flags, ArgumentList& args,
            VARTYPE vtRet, void* pvRet) {
    if (!component) {
        AfxThrowOleDispatchException(0, "the control has no component");
    }
    DISPPARAMS params;
    params.rgvarg = args.data();
    params.cArgs = args.size();
    // A property put must name its new value with DISPID_PROPERTYPUT. The variable stands outside
    // the if because params keeps its address until Invoke returns.
    DISPID named = DISPID_PROPERTYPUT;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    VARIANT result;
    EXCEPINFO info;
    const HRESULT hr = component->Invoke(dispid, flags, &params, &result, &info);
    if (FAILED(hr)) {
        // The description is copied before its BSTR is freed, since the exception needs the text
        // afterwards.
        CString description(info.bstrDescription ? info.bstrDescription : "");
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        VariantClear(&result);
        if (description.IsEmpty()) {
            description.Format("The hosted control failed member %ld: %s",
                               static_cast<long>(dispid),
                               static_cast<LPCTSTR>(AfxDescribeScode(hr)));
        }
        // Built and thrown here so that m_scError can carry the component's HRESULT to the
        // handler.
        COleDispatchException e(description, 0, 0);
        e.m_scError = hr;
        throw e;
    }
    try {
        // A result of the wrong type makes this throw, so the result is cleared on both paths.
        storeResult(result, vtRet, pvRet);
    } catch (...) {
        VariantClear(&result);
        throw;
    }
    VariantClear(&result);
}

} // namespace

std::optional<std::span<const std::byte>> AfxStreamOfCreationItem(std::span<const std::byte> data) {
    // The length field takes four bytes. This check also keeps the subtraction of 4 below from
    // wrapping around.
    if (data.size() < 4) {
        return std::nullopt;
    }
    const auto b = [&](std::size_t i) {
        return static_cast<DWORD>(std::to_integer<BYTE>(data[i]));
    };
    const DWORD keyLength = b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
    // Comparing with the bytes left, rather than adding 4 to keyLength, cannot overflow on a huge
    // length. A key that fills the rest is accepted and leaves an empty stream.
    if (keyLength > data.size() - 4) {
        return std::nullopt;
    }
    // The length is little-endian: 02 00 00 00 means a two-byte key, so the stream starts at
    // offset 6. The result is a view into data and is valid just as long as data is.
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
    // A null pPersist means a new control. A pointer to an empty span still goes to Load, so the
    // component decides whether an empty state is acceptable.
    hr = pPersist ? m_component->Load(*pPersist) : m_component->InitNew();
    if (FAILED(hr)) {
        error = "the component " + GuidToString(clsid) + " refused its persisted state";
        m_component.reset();
        return hr;
    }
    HWND hWnd = nullptr;
    hr = m_component->CreateControlWindow(m_pCtrlCont->m_pWnd->m_hWnd, rect, nID, dwStyle, &hWnd);
    // Success without a window counts as a failure too. It is reported as E_FAIL, so callers that
    // test the HRESULT alone never see a site without a window.
    if (FAILED(hr) || !hWnd) {
        error = "the component " + GuidToString(clsid) + " could not create its window";
        m_component.reset();
        return FAILED(hr) ? hr : E_FAIL;
    }
    m_hWnd = hWnd;
    return S_OK;
}

void COleControlSite::InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                                   const BYTE* pbParamInfo,
                                   std::span<const afx_dispatch::Argument> arguments) {
    // The parameter string holds one byte for each argument and ends with a zero byte. A null
    // string means no arguments.
    const std::size_t expected =
        pbParamInfo ? std::strlen(reinterpret_cast<const char*>(pbParamInfo)) : 0;
    if (expected != arguments.size()) {
        CString text;
        text.Format("dispatch member %ld takes %u arguments by its parameter string, not %u",
                    static_cast<long>(dwDispID), static_cast<unsigned>(expected),
                    static_cast<unsigned>(arguments.size()));
        AfxThrowOleDispatchException(0, text);
    }
    ArgumentList args;
    for (std::size_t i = 0; i < expected; ++i) {
        // If a later argument does not match, the exception destroys args and clears those already
        // converted.
        args.push(argumentFrom(i, pbParamInfo[i], arguments[i]));
    }
    invoke(m_component.get(), dwDispID, wFlags, args, vtRet, pvRet);
}

void COleControlSite::GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) {
    ArgumentList args;
    invoke(m_component.get(), dwDispID, DISPATCH_PROPERTYGET, args, vtProp, pvProp);
}

void COleControlSite::SetProperty(DISPID dwDispID, VARTYPE vtProp,
                                  const afx_dispatch::Argument& arg) {
    // A parameter string for one argument: the property's type, then the ending zero. With VT_BSTR
    // (8) it is {8, 0}, so the value gets the same checks as a method argument.
    const BYTE info[2] = {static_cast<BYTE>(vtProp), 0};
    InvokeHelper(dwDispID, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, info, std::span(&arg, 1));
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
    // A site joins the list after its creation succeeded; a failed one is destroyed on return. The
    // vector holds pointers, so a site's address stays valid while the list grows.
    m_sites.push_back(std::move(site));
    return m_sites.back().get();
}

HWND AfxCreateControlFromTemplate(COleControlContainer& container,
                                  const win::DialogItemTemplate& item, const RECT& rect,
                                  const std::vector<win::DialogInitItem>& initItems,
                                  std::string& error) {
    // Here the class name of the template item is the CLSID in text form. An ordinal class or text
    // that is no GUID is reported as an unregistered window class.
    const std::optional<GUID> clsid =
        item.windowClass.isOrdinal() ? std::nullopt : ParseGuid(item.windowClass.text);
    if (!clsid) {
        error = "the window class \"" + item.windowClass.toString() + "\" is not registered";
        return nullptr;
    }
    std::optional<std::span<const std::byte>> persist;
    for (const win::DialogInitItem& init : initItems) {
        // Creation items are matched by the low 16 bits of the control's id, and the first
        // load-from-stream item for it is used.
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
    // Without a matching creation item the pointer is null and the component starts with InitNew.
    COleControlSite* site = container.CreateSite(
        *clsid, item.style, rect, static_cast<UINT>(item.id), persist ? &*persist : nullptr, error);
    return site ? site->m_hWnd : nullptr;
}

// If sites share an id, the one created first is found.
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
    // The parent needs a window, and this object must not have one yet because it is about to take
    // over the control's.
    if (!pParentWnd || !pParentWnd->m_hWnd || m_hWnd) {
        return FALSE;
    }
    if (!pParentWnd->m_pCtrlCont) {
        return FALSE; // the parent hosts no components
    }
    std::string error;
    // No persisted state is passed, so the component starts with InitNew. The file, storage flag
    // and licence key parameters are ignored.
    COleControlSite* site =
        pParentWnd->m_pCtrlCont->CreateSite(clsid, dwStyle, rect, nID, nullptr, error);
    if (!site || !SubclassWindow(site->m_hWnd)) {
        return FALSE;
    }
    // Both directions are linked after subclassing succeeded. From here on the property and method
    // calls of this CWnd reach the component.
    m_pCtrlSite = site;
    site->m_pWndCtrl = this;
    if (pszWindowName) {
        SetWindowText(pszWindowName);
    }
    return TRUE;
}

namespace {
// Turns a call on a CWnd without a control into a dispatch exception instead of a null
// dereference.
COleControlSite* requireSite(COleControlSite* site) {
    if (!site) {
        AfxThrowOleDispatchException(0, "the window is not bound to a hosted control");
    }
    return site;
}
} // namespace

void CWnd::InvokeHelperArgs(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                            const BYTE* pbParamInfo,
                            std::initializer_list<afx_dispatch::Argument> args) {
    // The span points into the initializer list, which lives until the caller's full expression
    // ends, so the arguments must not be kept beyond this call.
    requireSite(m_pCtrlSite)
        ->InvokeHelper(dwDispID, wFlags, vtRet, pvRet, pbParamInfo,
                       std::span(args.begin(), args.size()));
}

void CWnd::GetPropertyResult(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const {
    requireSite(m_pCtrlSite)->GetProperty(dwDispID, vtProp, pvProp);
}

void CWnd::SetPropertyArg(DISPID dwDispID, VARTYPE vtProp, const afx_dispatch::Argument& arg) {
    requireSite(m_pCtrlSite)->SetProperty(dwDispID, vtProp, arg);
}
