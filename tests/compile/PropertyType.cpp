// Compiled by the tests with and without each fault: SetProperty takes only an argument of the
// property's type, GetProperty fills only a variable of its width, and dispatch calls take only
// the argument types a parameter string can name.
#include "platform/afx/Wnd.h"

void Probe(CWnd& wnd) {
#if defined(INT_FOR_I2)
    wnd.SetProperty(0x5, VT_I2, 4);
#elif defined(TEXT_FOR_BOOL)
    wnd.SetProperty(0x1, VT_BOOL, "yes");
#elif defined(SHORT_FOR_BOOL)
    const short value = 1;
    wnd.SetProperty(0x1, VT_BOOL, value);
#elif defined(UNKNOWN_VARTYPE)
    wnd.SetProperty(0x1, VT_R8, 1.0);
#elif defined(WIDER_RESULT)
    long wide = 0;
    wnd.GetProperty(0x7, VT_I4, &wide);
#elif defined(UNTYPED_RESULT)
    short digits = 0;
    wnd.GetProperty(0x6, VT_I2, static_cast<void*>(&digits));
#elif defined(UNPASSABLE_ARGUMENT)
    static BYTE parms[] = VTS_I4;
    wnd.InvokeHelper(0x9, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, 1.5);
#else
    const short digits = 4;
    const BOOL show = TRUE;
    VARIANT data;
    static BYTE parms[] = VTS_PVARIANT VTS_I4;
    wnd.SetProperty(0x5, VT_I2, digits);
    wnd.SetProperty(0x1, VT_BOOL, show);
    wnd.SetProperty(0x3, VT_BSTR, "text");
    wnd.InvokeHelper(0x9, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, &data, 0L);
    short columns = 0;
    LONG count = 0;
    BOOL ascii = FALSE;
    CString text;
    wnd.GetProperty(0x7, VT_I2, &columns);
    wnd.GetProperty(0x7, VT_I4, &count);
    wnd.GetProperty(0x2, VT_BOOL, &ascii);
    wnd.GetProperty(0x3, VT_BSTR, &text);
    wnd.GetProperty(0x3, VT_VARIANT, &data);
#endif
}
