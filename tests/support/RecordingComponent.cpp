/*
 * Plays the grid component for tests: it keeps the property values, checks calls as a dispatch
 * interface does, and notes what its host did in a log shared with the test. Invoke passes a call
 * to dispatch, which picks attach, put or get, and then logs the id, flags, value and result,
 * refusals included. Load and InitNew set the starting values, and CreateControlWindow makes a
 * plain widget. The test can steer the component through the log, with acceptPut, refusedPutResult
 * and automaticColumns.
 */
#include "RecordingComponent.h"

#include "bytegrid/component/GridInterface.h"
#include "platform/win/WidgetWindow.h"

#include <QWidget>

#include <algorithm>

namespace testsupport {

namespace {

// The dispatch ids the component answers to.
using bytegrid::kDispidAddressDigits;
using bytegrid::kDispidAttachData;
using bytegrid::kDispidColumns;
using bytegrid::kDispidDataDigits;
using bytegrid::kDispidModified;
using bytegrid::kDispidShowAddress;
using bytegrid::kDispidShowAscii;

bool isBoolProperty(DISPID dispid) {
    return dispid == kDispidShowAddress || dispid == kDispidShowAscii || dispid == kDispidModified;
}

// These are read as VT_I2, so put also checks that a new value fits 16 bits.
bool isShortProperty(DISPID dispid) {
    return dispid == kDispidAddressDigits || dispid == kDispidDataDigits ||
           dispid == kDispidColumns;
}

// The integer a VT_I2, VT_I4 or VT_BOOL argument carries.
std::optional<long long> integerOf(const VARIANT& v) {
    // VARIANT_TRUE is -1, so a true VT_BOOL gives -1, not 1. Other types, references included,
    // give no number.
    switch (v.vt) {
    case VT_I2:
        return v.iVal;
    case VT_I4:
        return v.lVal;
    case VT_BOOL:
        return v.boolVal;
    default:
        return std::nullopt;
    }
}

// Little-endian field of the persisted state.
unsigned fieldAt(std::span<const std::byte> s, std::size_t offset, std::size_t size) {
    unsigned value = 0;
    // Goes from the last byte to the first, so the bytes 02 01 give 1, then 1 << 8 | 2 = 258. The
    // caller must make sure that offset + size lies within the state.
    for (std::size_t i = size; i-- > 0;) {
        value = value << 8 | static_cast<unsigned>(s[offset + i]);
    }
    return value;
}

} // namespace

// Returns copies in the order of the calls, so they stay valid when the log grows.
std::vector<InvokeRecord> RecordingLog::callsTo(DISPID dispid) const {
    std::vector<InvokeRecord> found;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(found),
                 [dispid](const InvokeRecord& r) { return r.dispid == dispid; });
    return found;
}

RecordingComponent::RecordingComponent(std::shared_ptr<RecordingLog> log) : m_log(std::move(log)) {
    // The log points to the newest component made with it, and it must not be null.
    m_log->component = this;
    ++m_log->componentsCreated;
}

RecordingComponent::~RecordingComponent() {
    // A newer component may have taken this place, and its pointer must stay when an older one
    // goes.
    if (m_log->component == this) {
        m_log->component = nullptr;
    }
}

ole::ComponentFactory RecordingComponent::factory(std::shared_ptr<RecordingLog> log) {
    // The lambda holds its own share of the log and gives one to each component, so all of them
    // write to the same log.
    return [log = std::move(log)] { return std::make_unique<RecordingComponent>(log); };
}

HRESULT RecordingComponent::Invoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* /*excepInfo*/) {
    // Type and value stay VT_EMPTY and 0 when the call is refused before dispatch reads an
    // argument.
    InvokeRecord record{dispid, flags, VT_EMPTY, 0, S_OK};
    record.result = dispatch(dispid, flags, params, result, record);
    // Added after the dispatch, so a call whose acceptPut is still running is not in the log yet.
    m_log->calls.push_back(record);
    return record.result;
}

HRESULT RecordingComponent::dispatch(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     InvokeRecord& record) {
    // Missing params count as no arguments. That is enough for a get, and a put stops at its count
    // check before it reads through the pointer.
    const UINT args = params == nullptr ? 0 : params->cArgs;
    if (dispid == kDispidAttachData) {
        return (flags & DISPATCH_METHOD) != 0 ? attach(params, result, record)
                                              : DISP_E_MEMBERNOTFOUND;
    }
    if (!isBoolProperty(dispid) && !isShortProperty(dispid)) {
        return DISP_E_MEMBERNOTFOUND;
    }
    // Put is tested before get, so a call with both flags is a put.
    if ((flags & DISPATCH_PROPERTYPUT) != 0) {
        if (args != 1) {
            return DISP_E_BADPARAMCOUNT;
        }
        // By the IDispatch convention the new value of a property is a named argument with this
        // id.
        if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
            return DISP_E_PARAMNOTFOUND;
        }
        const VARIANT& value = params->rgvarg[0];
        record.vt = value.vt;
        // A value that is not an integer is logged as 0 under its own type, and put then refuses
        // it.
        record.value = integerOf(value).value_or(0);
        return put(dispid, value);
    }
    if ((flags & DISPATCH_PROPERTYGET) != 0) {
        if (args != 0) {
            return DISP_E_BADPARAMCOUNT;
        }
        if (result == nullptr) {
            return E_POINTER;
        }
        const HRESULT hr = get(dispid, result);
        if (SUCCEEDED(hr)) {
            record.vt = result->vt;
            record.value = integerOf(*result).value_or(0);
        }
        return hr;
    }
    return DISP_E_MEMBERNOTFOUND;
}

// Clears what the caller left in result, so it must come in as a valid VARIANT. dispatch lets
// through just the ids of the two property groups, so the last choice here is m_modified and the
// default case below is the columns.
HRESULT RecordingComponent::get(DISPID dispid, VARIANT* result) {
    (void)VariantClear(result);
    if (isBoolProperty(dispid)) {
        const bool value = dispid == kDispidShowAddress ? m_showAddress
                           : dispid == kDispidShowAscii ? m_showAscii
                                                        : m_modified;
        result->vt = VT_BOOL;
        result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    result->vt = VT_I2;
    switch (dispid) {
    case kDispidAddressDigits:
        result->iVal = m_addressDigits;
        break;
    case kDispidDataDigits:
        result->iVal = m_dataDigits;
        break;
    default:
        // Zero columns stands for an automatic count, so a put of 0 reads back as the number the
        // test set in the log.
        result->iVal = m_columns == 0 ? m_log->automaticColumns : m_columns;
        break;
    }
    return S_OK;
}

// Checks type, 16-bit range, allowed values and then the test's own hook, and stores once all have
// passed, so a refused put leaves the property as it was.
HRESULT RecordingComponent::put(DISPID dispid, const VARIANT& value) {
    const std::optional<long long> number = integerOf(value);
    if (!number) {
        return DISP_E_TYPEMISMATCH;
    }
    // Comes before the check of allowed values, so 40000 columns gives DISP_E_OVERFLOW but 101
    // gives E_INVALIDARG.
    if (isShortProperty(dispid) && (*number < -32768 || *number > 32767)) {
        return DISP_E_OVERFLOW;
    }
    const long long n = *number;
    const bool valid = dispid == kDispidAddressDigits ? (n == 4 || n == 8)
                       : dispid == kDispidDataDigits  ? (n == 2 || n == 4 || n == 8)
                       : dispid == kDispidColumns     ? (n >= 0 && n <= 100)
                                                      : true;
    if (!valid) {
        return E_INVALIDARG;
    }
    // The hook is optional and sees just values that passed the checks above, with true as -1 when
    // it came as VT_BOOL.
    if (m_log->acceptPut && !m_log->acceptPut(dispid, n)) {
        return m_log->refusedPutResult;
    }
    switch (dispid) {
    case kDispidShowAddress:
        m_showAddress = n != 0;
        break;
    case kDispidShowAscii:
        m_showAscii = n != 0;
        break;
    case kDispidModified:
        m_modified = n != 0;
        break;
    case kDispidAddressDigits:
        // The cast loses nothing, as n is 4 or 8 by now.
        m_addressDigits = static_cast<SHORT>(n);
        break;
    case kDispidDataDigits:
        m_dataDigits = static_cast<SHORT>(n);
        break;
    default:
        m_columns = static_cast<SHORT>(n);
        break;
    }
    return S_OK;
}

HRESULT RecordingComponent::attach(DISPPARAMS* params, VARIANT* result, InvokeRecord& record) {
    if (params == nullptr || params->cArgs != 2) {
        return DISP_E_BADPARAMCOUNT;
    }
    if (params->cNamedArgs != 0) {
        return DISP_E_PARAMNOTFOUND;
    }
    // Arguments are stored in reverse order, so the first parameter is at index 1 and the last at
    // index 0.
    const VARIANT& buffer = params->rgvarg[1];
    const VARIANT& reserved = params->rgvarg[0];
    // Logged before the type checks, so a refused attach still shows what was passed.
    record.vt = buffer.vt;
    record.value = integerOf(reserved).value_or(0);
    if (buffer.vt != (VT_BYREF | VT_VARIANT) || (reserved.vt != VT_I4 && reserved.vt != VT_I2)) {
        return DISP_E_TYPEMISMATCH;
    }
    if (buffer.pvarVal == nullptr) {
        return E_POINTER;
    }
    // The buffer may hold nothing, a byte array or a reference to one. Other contents are refused
    // before the attached data changes.
    const VARTYPE held = buffer.pvarVal->vt;
    if (held != VT_EMPTY && held != VT_NULL && held != (VT_ARRAY | VT_UI1) &&
        held != (VT_BYREF | VT_ARRAY | VT_UI1)) {
        return DISP_E_TYPEMISMATCH;
    }
    // Keeps the caller's pointer and not a copy, so the VARIANT must live as long as it is used
    // through here. Newly attached data count as unmodified.
    m_attached = buffer.pvarVal;
    m_modified = false;
    if (result != nullptr) {
        (void)VariantClear(result);
        // The method's own return value is a status, given as a VT_ERROR that holds S_OK.
        result->vt = VT_ERROR;
        result->scode = S_OK;
    }
    return S_OK;
}

// Leaves m_modified and the attached data as they are.
void RecordingComponent::setDefaults() {
    m_showAddress = true;
    m_showAscii = true;
    m_dataDigits = 2;
    m_addressDigits = 8;
    m_columns = 8;
}

HRESULT RecordingComponent::Load(std::span<const std::byte> stream) {
    m_log->loadedStream.assign(stream.begin(), stream.end());
    // Defaults come first, so a stream that is refused below still leaves a complete set of values
    // and Load succeeds.
    setDefaults();
    // Version 1.0 (minor word 0, major word 1) at exactly 37 bytes; fields kept when valid.
    if (stream.size() != 37 || fieldAt(stream, 0, 2) != 0 || fieldAt(stream, 2, 2) != 1) {
        return S_OK;
    }
    const unsigned showAddress = fieldAt(stream, 26, 1);
    const unsigned showAscii = fieldAt(stream, 27, 1);
    const unsigned dataDigits = fieldAt(stream, 28, 2);
    const unsigned addressDigits = fieldAt(stream, 30, 2);
    const unsigned columns = fieldAt(stream, 32, 2);
    // The fields are taken all together or not at all: 101 columns also discards valid digits. The
    // limits match those in put, so the casts below lose nothing.
    if (showAddress <= 1 && showAscii <= 1 &&
        (dataDigits == 2 || dataDigits == 4 || dataDigits == 8) &&
        (addressDigits == 4 || addressDigits == 8) && columns <= 100) {
        m_showAddress = showAddress == 1;
        m_showAscii = showAscii == 1;
        m_dataDigits = static_cast<SHORT>(dataDigits);
        m_addressDigits = static_cast<SHORT>(addressDigits);
        m_columns = static_cast<SHORT>(columns);
    }
    return S_OK;
}

HRESULT RecordingComponent::InitNew() {
    m_log->initNewCalled = true;
    setDefaults();
    return S_OK;
}

HRESULT RecordingComponent::CreateControlWindow(HWND parent, const RECT& rect, UINT id, DWORD style,
                                                HWND* window) {
    if (window == nullptr) {
        return E_POINTER;
    }
    // Counted before the window is made, so an attempt that ends in E_FAIL counts too, but one
    // refused for a null window does not.
    ++m_log->windowsCreated;
    m_log->windowRect = rect;
    m_log->windowId = id;
    m_log->windowStyle = style;
    win::WidgetWindowParams params;
    params.parent = parent;
    params.rect = rect;
    params.id = static_cast<int>(id);
    params.style = style;
    auto widget = std::make_unique<QWidget>();
    widget->setObjectName(QStringLiteral("RecordingComponentWindow"));
    widget->setFocusPolicy(Qt::StrongFocus);
    // The widget is handed over here, and the component keeps just the window handle.
    m_window = win::CreateWidgetWindow(params, std::move(widget));
    *window = m_window;
    return m_window != nullptr ? S_OK : E_FAIL;
}

} // namespace testsupport
