/*
 * Checks the shape of a dispatch call, converts its VARIANT argument and writes its result.
 * Failures come back as HRESULTs with the output left untouched. toShort and toBool widen through
 * toLong, so all three accept the same types, and each setter goes through reset.
 */
#include "bytegrid/component/DispatchArgs.h"

#include <limits>

namespace bytegrid::dispatch {

namespace {

// Clearing releases what the variant held, so result must be non-null and initialised. The caller
// then fills the member that matches vt.
void reset(VARIANT* result, VARTYPE vt) {
    (void)VariantClear(result);
    result->vt = vt;
}

} // namespace

UINT argumentCount(const DISPPARAMS* params) {
    return params == nullptr ? 0 : params->cArgs;
}

HRESULT putValue(const DISPPARAMS* params, const VARIANT*& value) {
    // A count of 1 also proves that params is not null, which the lines below rely on.
    if (argumentCount(params) != 1) {
        return DISP_E_BADPARAMCOUNT;
    }
    if (params->cNamedArgs != 1 || params->rgdispidNamedArgs == nullptr ||
        params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
        return DISP_E_PARAMNOTFOUND;
    }
    if (params->rgvarg == nullptr) {
        return E_INVALIDARG;
    }
    // Points into the caller's argument array, so it is valid only as long as that array.
    value = &params->rgvarg[0];
    return S_OK;
}

HRESULT checkGet(const DISPPARAMS* params, const VARIANT* result) {
    if (argumentCount(params) != 0) {
        return DISP_E_BADPARAMCOUNT;
    }
    return result == nullptr ? E_POINTER : S_OK;
}

HRESULT toLong(const VARIANT& value, LONG& out) {
    switch (value.vt) {
    case VT_I2:
        out = value.iVal;
        return S_OK;
    case VT_I4:
        out = value.lVal;
        return S_OK;
    case VT_BOOL:
        // VARIANT_TRUE is -1, so true arrives as -1 and not 1; toBool therefore tests for
        // non-zero.
        out = value.boolVal;
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT toShort(const VARIANT& value, SHORT& out) {
    LONG wide = 0;
    const HRESULT hr = toLong(value, wide);
    if (FAILED(hr)) {
        return hr;
    }
    // A VT_I4 of 40000 is refused here, where the cast would change its value.
    if (wide < std::numeric_limits<SHORT>::min() || wide > std::numeric_limits<SHORT>::max()) {
        return DISP_E_OVERFLOW;
    }
    out = static_cast<SHORT>(wide);
    return S_OK;
}

HRESULT toBool(const VARIANT& value, bool& out) {
    LONG wide = 0;
    const HRESULT hr = toLong(value, wide);
    if (FAILED(hr)) {
        return hr;
    }
    out = wide != 0;
    return S_OK;
}

void setBool(VARIANT* result, bool value) {
    reset(result, VT_BOOL);
    result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void setShort(VARIANT* result, SHORT value) {
    reset(result, VT_I2);
    result->iVal = value;
}

void setLong(VARIANT* result, LONG value) {
    reset(result, VT_I4);
    result->lVal = value;
}

void setError(VARIANT* result, SCODE value) {
    reset(result, VT_ERROR);
    result->scode = value;
}

} // namespace bytegrid::dispatch
