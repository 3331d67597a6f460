// Dispatch calls as a container makes them, for the grid's tests.
#pragma once

#include "platform/ole/Component.h"

namespace bytegrid {

// The type tag and the union field must match: a reader picks the field by vt, so VT_I2 goes with
// iVal.
inline VARIANT shortValue(SHORT v) {
    VARIANT value;
    value.vt = VT_I2;
    value.iVal = v;
    return value;
}

inline VARIANT longValue(LONG v) {
    VARIANT value;
    value.vt = VT_I4;
    value.lVal = v;
    return value;
}

inline VARIANT boolValue(bool v) {
    VARIANT value;
    value.vt = VT_BOOL;
    // VARIANT_TRUE is -1, all bits set, so the C++ bool is translated and not simply assigned.
    value.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    return value;
}

inline HRESULT getProperty(ole::IDispatch& target, DISPID dispid, VARIANT& result) {
    DISPPARAMS none;
    return target.Invoke(dispid, DISPATCH_PROPERTYGET, &none, &result, nullptr);
}

inline HRESULT putProperty(ole::IDispatch& target, DISPID dispid, VARIANT value) {
    // A property put must name its value DISPID_PROPERTYPUT. The name and the value are both
    // locals passed by address, valid only until Invoke returns.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params;
    params.rgvarg = &value;
    params.rgdispidNamedArgs = &named;
    params.cArgs = 1;
    params.cNamedArgs = 1;
    return target.Invoke(dispid, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr);
}

// AttachData(VARIANT* buffer, long reserved): arguments go last first.
inline HRESULT attachData(ole::IDispatch& target, VARIANT* buffer, VARIANT& result,
                          LONG reserved = 0) {
    VARIANT args[2];
    args[0] = longValue(reserved);
    args[1].vt = VT_BYREF | VT_VARIANT;
    // The address of the caller's own VARIANT is passed, so the component sees that buffer and not
    // a copy.
    args[1].pvarVal = buffer;
    DISPPARAMS params;
    params.rgvarg = args;
    params.cArgs = 2;
    return target.Invoke(9, DISPATCH_METHOD, &params, &result, nullptr);
}

} // namespace bytegrid
