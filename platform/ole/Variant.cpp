// VARIANT lifetime. A VARIANT owns its BSTR and its array; a VT_BYREF VARIANT owns nothing,
// its target belongs to someone else.
#include "platform/ole/OleAuto.h"

namespace {

bool isScalarType(VARTYPE vt) {
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_I8:
    case VT_UI8:
    case VT_R4:
    case VT_R8:
    case VT_BOOL:
    case VT_ERROR:
        return true;
    default:
        return false;
    }
}

// Element types that an array, or a reference, may carry.
bool isElementType(VARTYPE vt) {
    return isScalarType(vt) || vt == VT_BSTR || vt == VT_VARIANT;
}

bool isValidType(VARTYPE vt) {
    if ((vt & VT_BYREF) != 0 || (vt & VT_ARRAY) != 0) {
        const VARTYPE base = vt & VT_TYPEMASK;
        const VARTYPE flags = vt & ~VT_TYPEMASK;
        const bool knownFlags = (flags & ~(VT_BYREF | VT_ARRAY)) == 0;
        return knownFlags && isElementType(base) && base != VT_EMPTY && base != VT_NULL;
    }
    return isScalarType(vt) || vt == VT_BSTR;
}

} // namespace

void VariantInit(VARIANT* v) {
    if (v != nullptr) {
        v->vt = VT_EMPTY;
        v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
        v->llVal = 0;
    }
}

HRESULT VariantClear(VARIANT* v) {
    if (v == nullptr) {
        return E_INVALIDARG;
    }
    if (!isValidType(v->vt)) {
        return DISP_E_BADVARTYPE;
    }
    if ((v->vt & VT_BYREF) == 0) {
        if ((v->vt & VT_ARRAY) != 0) {
            const HRESULT hr = SafeArrayDestroy(v->parray);
            if (FAILED(hr)) {
                return hr; // locked: the VARIANT keeps its array
            }
        } else if (v->vt == VT_BSTR) {
            SysFreeString(v->bstrVal);
        }
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
    if (dest == nullptr || src == nullptr) {
        return E_INVALIDARG;
    }
    if (dest == src) {
        return S_OK;
    }
    if (!isValidType(src->vt)) {
        return DISP_E_BADVARTYPE;
    }
    // Build the copy first, so that a failure leaves dest as it was.
    VARIANT copy = *src;
    if ((src->vt & VT_BYREF) == 0) {
        if ((src->vt & VT_ARRAY) != 0) {
            const HRESULT hr = SafeArrayCopy(src->parray, &copy.parray);
            if (FAILED(hr)) {
                return hr;
            }
        } else if (src->vt == VT_BSTR && src->bstrVal != nullptr) {
            copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
            if (copy.bstrVal == nullptr) {
                return E_OUTOFMEMORY;
            }
        }
    }
    const HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) {
        (void)VariantClear(&copy);
        return hr;
    }
    *dest = copy;
    return S_OK;
}
