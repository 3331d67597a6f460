// Reading arguments and writing results of dispatch calls, by the platform's conventions: a
// property get has no arguments; a put has one, named DISPID_PROPERTYPUT; values arrive as
// VT_I2, VT_I4 or VT_BOOL and are converted to the property's type. Null parameters count as
// no arguments.
#pragma once

#include "platform/ole/OleAuto.h"

namespace bytegrid::dispatch {

[[nodiscard]] UINT argumentCount(const DISPPARAMS* params);
// S_OK and the value of a property put, or the reason the call is malformed.
[[nodiscard]] HRESULT putValue(const DISPPARAMS* params, const VARIANT*& value);
[[nodiscard]] HRESULT checkGet(const DISPPARAMS* params, const VARIANT* result);

[[nodiscard]] HRESULT toBool(const VARIANT& value, bool& out);
// DISP_E_OVERFLOW for a VT_I4 outside the range of a short.
[[nodiscard]] HRESULT toShort(const VARIANT& value, SHORT& out);
[[nodiscard]] HRESULT toLong(const VARIANT& value, LONG& out);

void setBool(VARIANT* result, bool value); // VARIANT_TRUE / VARIANT_FALSE
void setShort(VARIANT* result, SHORT value);
void setLong(VARIANT* result, LONG value);
void setError(VARIANT* result, SCODE value);

} // namespace bytegrid::dispatch
