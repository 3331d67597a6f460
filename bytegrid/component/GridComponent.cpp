/*
 * Drives the grid through dispatch calls, a persisted state and a window made on request. The
 * document and the layout exist from construction and are shared with the view, while m_view stays
 * null until CreateControlWindow succeeds, so code that touches the view tests it first.
 * Properties go to the layout, the document or m_state, and changes that affect geometry end in
 * refreshView, which syncs the layout before the view uses it.
 */
#include "bytegrid/component/GridComponent.h"

#include "bytegrid/component/DispatchArgs.h"
#include "bytegrid/component/GridInterface.h"
#include "platform/win/WidgetWindow.h"

namespace bytegrid {

namespace {

// Extents are in 0.01 mm; a window before it exists is thought of at 96 pixels per inch.
constexpr long kHimetricPerInch = 2540;
constexpr long kPixelsPerInch = 96;

// Adding half an inch's worth rounds to the nearest pixel: an extent of 1000 gives (96000 + 1270)
// / 2540 = 38.
int pixelsOfExtent(DWORD himetric) {
    return static_cast<int>((static_cast<long>(himetric) * kPixelsPerInch + kHimetricPerInch / 2) /
                            kHimetricPerInch);
}

bool isPropertyDispid(DISPID dispid) {
    switch (dispid) {
    case kDispidShowAddress:
    case kDispidShowAscii:
    case kDispidModified:
    case kDispidAddressDigits:
    case kDispidDataDigits:
    case kDispidColumns:
    case kDispidBackColor:
    case kDispidForeColor:
        return true;
    default:
        return false;
    }
}

// The grid moves its own cursor with the arrow keys and takes typed characters: the dialog
// keeps its hands off them.
LRESULT gridWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_GETDLGCODE) {
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

} // namespace

GridComponent::GridComponent()
    : m_document(std::make_shared<Document>()), m_layout(std::make_shared<Layout>()) {
    // Gives the layout its settings and cell size before any state is loaded, so properties can be
    // read straight away.
    apply(m_state);
}

HRESULT GridComponent::Invoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO* /*excepInfo*/) {
    if (isPropertyDispid(dispid)) {
        // Put is tested before get, so a call carrying both flags is a put.
        if ((flags & DISPATCH_PROPERTYPUT) != 0) {
            const VARIANT* value = nullptr;
            const HRESULT hr = dispatch::putValue(params, value);
            return FAILED(hr) ? hr : putProperty(dispid, *value);
        }
        if ((flags & DISPATCH_PROPERTYGET) != 0) {
            const HRESULT hr = dispatch::checkGet(params, result);
            return FAILED(hr) ? hr : getProperty(dispid, result);
        }
        return DISP_E_MEMBERNOTFOUND;
    }
    if (dispid == kDispidAttachData && (flags & DISPATCH_METHOD) != 0) {
        return attachData(params, result);
    }
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT GridComponent::getProperty(DISPID dispid, VARIANT* result) {
    switch (dispid) {
    case kDispidShowAddress:
        dispatch::setBool(result, m_layout->showsAddress());
        return S_OK;
    case kDispidShowAscii:
        // Reports the request, not showsAscii(): the value stays true while word units hide the
        // column.
        dispatch::setBool(result, m_layout->asciiRequested());
        return S_OK;
    case kDispidModified:
        dispatch::setBool(result, m_document->isModified());
        return S_OK;
    case kDispidAddressDigits:
        // The minimum that was set, not the wider count that a large buffer may bring into effect.
        dispatch::setShort(result, static_cast<SHORT>(m_layout->minimumAddressDigits()));
        return S_OK;
    case kDispidDataDigits:
        dispatch::setShort(result, static_cast<SHORT>(m_layout->unitDigits()));
        return S_OK;
    case kDispidColumns:
        // An automatic count depends on the width and, through the address digits, on the data
        // length, so both are brought up to date first. The answer is the count in effect: after a
        // put of 0 it is the fitted number, not 0.
        syncLayout();
        dispatch::setShort(result, static_cast<SHORT>(m_layout->columns()));
        return S_OK;
    case kDispidBackColor:
        dispatch::setLong(result, static_cast<LONG>(m_state.backColour));
        return S_OK;
    case kDispidForeColor:
        dispatch::setLong(result, static_cast<LONG>(m_state.textColour));
        return S_OK;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

HRESULT GridComponent::putColour(DISPID dispid, const VARIANT& value) {
    LONG colour = 0;
    if (const HRESULT hr = dispatch::toLong(value, colour); FAILED(hr)) {
        return hr;
    }
    // Colours of the system's table (high byte set) are the desktop's, which the grid already
    // follows; only plain colours are taken.
    if (colour < 0 || colour > 0xFFFFFF) {
        return E_INVALIDARG;
    }
    (dispid == kDispidBackColor ? m_state.backColour : m_state.textColour) =
        static_cast<COLORREF>(colour);
    // Setting either colour switches both from the system's to the ones in m_state, as
    // appearance() derives ownColours from this single flag.
    m_state.flags &= ~static_cast<DWORD>(kSystemColours);
    if (m_view) {
        // Colours play no part in the layout, so no sync is needed here.
        m_view->setAppearance(appearance());
    }
    return S_OK;
}

HRESULT GridComponent::putProperty(DISPID dispid, const VARIANT& value) {
    if (dispid == kDispidBackColor || dispid == kDispidForeColor) {
        return putColour(dispid, value);
    }
    bool flag = false;
    SHORT number = 0;
    const bool isBool =
        dispid == kDispidShowAddress || dispid == kDispidShowAscii || dispid == kDispidModified;
    // The property decides the conversion: flags take any non-zero number as true, the rest must
    // fit a short.
    const HRESULT hr = isBool ? dispatch::toBool(value, flag) : dispatch::toShort(value, number);
    if (FAILED(hr)) {
        return hr;
    }
    switch (dispid) {
    case kDispidShowAddress:
        m_layout->setAddressShown(flag);
        break;
    case kDispidShowAscii:
        m_layout->setAsciiRequested(flag);
        break;
    case kDispidModified:
        m_document->setModified(flag);
        break; // a save clears the marks of changed bytes
    case kDispidAddressDigits:
        if (number != 4 && number != 8) {
            return E_INVALIDARG;
        }
        m_layout->setMinimumAddressDigits(number);
        break;
    case kDispidDataDigits: {
        const std::optional<UnitSize> unit = unitForDigits(number);
        if (!unit) {
            return E_INVALIDARG;
        }
        m_layout->setUnitSize(*unit);
        break;
    }
    case kDispidColumns:
        // Zero passes, as it asks for automatic columns. Other values out of range are refused
        // here, whereas the layout would silently clamp them.
        if (number < 0 || number > Layout::kMaxColumns) {
            return E_INVALIDARG;
        }
        m_layout->setRequestedColumns(number);
        break;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
    // Units, columns and address width can all change the number of rows, so the view has to
    // refresh. Refused values return earlier and skip this.
    refreshView();
    return S_OK;
}

HRESULT GridComponent::attachData(DISPPARAMS* params, VARIANT* result) {
    if (dispatch::argumentCount(params) != 2) {
        return DISP_E_BADPARAMCOUNT;
    }
    if (params->cNamedArgs != 0 || params->rgvarg == nullptr) {
        return DISP_E_PARAMNOTFOUND;
    }
    // Arguments arrive last first: rgvarg[1] is the buffer, rgvarg[0] the reserved long.
    const VARIANT& buffer = params->rgvarg[1];
    const VARTYPE reserved = params->rgvarg[0].vt;
    // The buffer must come by reference, because the document attaches to the caller's own VARIANT
    // and not to a copy in the argument list.
    if (buffer.vt != (VT_BYREF | VT_VARIANT) || (reserved != VT_I4 && reserved != VT_I2)) {
        return DISP_E_TYPEMISMATCH;
    }
    VARIANT* owner = buffer.pvarVal;
    if (owner == nullptr) {
        return E_POINTER;
    }
    const VARTYPE held = owner->vt;
    // An empty or null owner is accepted as well as a byte array, held directly or by reference.
    // This is the last check before attaching, so a refused call leaves the current data in place.
    if (held != VT_EMPTY && held != VT_NULL && held != (VT_ARRAY | VT_UI1) &&
        held != (VT_BYREF | VT_ARRAY | VT_UI1)) {
        return DISP_E_TYPEMISMATCH;
    }
    m_document->attach(owner); // a new history, not modified
    if (m_view) {
        // The old scroll position belonged to the previous buffer.
        m_view->setFirstRow(0);
    }
    refreshView();
    if (result != nullptr) {
        dispatch::setError(result, S_OK);
    }
    return S_OK;
}

// A stream that cannot be parsed does not fail the load: the component takes the default state,
// keeps the message in m_loadError and still returns S_OK.
HRESULT GridComponent::Load(std::span<const std::byte> stream) {
    Expected<PersistedState> state = parsePersistedState(stream);
    if (state) {
        m_loadError.clear();
        apply(*state);
    } else {
        m_loadError = state.error().message;
        apply(PersistedState{});
    }
    return S_OK;
}

HRESULT GridComponent::InitNew() {
    m_loadError.clear();
    apply(PersistedState{});
    return S_OK;
}

// The one path by which a whole state takes effect, used by the constructor, Load and InitNew. It
// works with or without a view.
void GridComponent::apply(const PersistedState& state) {
    m_state = state;
    m_layout->setAddressShown(state.showAddress);
    m_layout->setAsciiRequested(state.showAscii);
    // A digit count that matches no unit falls back to bytes.
    m_layout->setUnitSize(unitForDigits(state.dataDigits).value_or(UnitSize::Byte));
    m_layout->setMinimumAddressDigits(state.addressDigits);
    m_layout->setRequestedColumns(state.columns);
    // The cell size follows from the font alone, through static functions, so the layout can be
    // measured before a view exists.
    const QSize cell = GridView::cellSizeOf(GridView::fontFor(state.fontHeight));
    m_layout->setCellSize(cell.width(), cell.height());
    if (m_view) {
        m_view->setAppearance(appearance());
        // The read-only setting lives in the view's session, so CreateControlWindow sets it again
        // for a view made later.
        m_view->session().setReadOnly(state.readOnly);
    }
    refreshView();
}

Appearance GridComponent::appearance() const {
    Appearance a;
    a.textColour = m_state.textColour;
    a.backColour = m_state.backColour;
    a.ownColours = (m_state.flags & kSystemColours) == 0;
    a.upperCaseHex = (m_state.flags & kUpperCaseHex) != 0;
    a.focusRectangle = (m_state.flags & kFocusRectangle) != 0;
    a.sunkenBorder = m_state.border == BorderStyle::Sunken;
    a.fontHeight = m_state.fontHeight;
    return a;
}

// The layout does not watch the document or the window, so their length and width are copied in
// before derived values are used. Without a view, the persisted extent stands in for the window's
// width.
void GridComponent::syncLayout() {
    m_layout->setDataLength(m_document->length());
    const int outerWidth = m_view ? m_view->width() : pixelsOfExtent(m_state.extentWidth);
    m_layout->setViewportWidth(
        GridView::viewportWidthFor(outerWidth, m_state.border == BorderStyle::Sunken));
}

void GridComponent::refreshView() {
    syncLayout();
    if (m_view) {
        m_view->refresh();
    }
}

HRESULT GridComponent::CreateControlWindow(HWND parent, const RECT& rect, UINT id, DWORD style,
                                           HWND* window) {
    if (window == nullptr) {
        return E_POINTER;
    }
    *window = nullptr;
    // Shares the document and layout, so data attached and properties set before the window
    // existed show up in it.
    auto view = std::make_unique<GridView>(m_document, m_layout);
    view->setAppearance(appearance());
    view->session().setReadOnly(m_state.readOnly);
    // Taken before the move below, which leaves the unique_ptr null.
    GridView* raw = view.get();
    win::WidgetWindowParams params;
    params.parent = parent;
    params.rect = rect;
    params.id = static_cast<int>(id);
    params.style = style;
    params.proc = &gridWindowProc;
    HWND created = win::CreateWidgetWindow(params, std::move(view));
    if (created == nullptr) {
        return E_FAIL;
    }
    // Stored only once the window exists, so a failed creation leaves m_view as it was.
    m_view = raw;
    // Syncs again because the real width now replaces the one computed from the extent.
    refreshView();
    *window = created;
    return S_OK;
}

} // namespace bytegrid
