/*
 * Wraps a VARIANT that owns a SAFEARRAY and turns failed calls into exceptions. The object is
 * itself the VARIANT, and m_dwDims and m_dwElementSize mirror its array, so code that puts an
 * array in must set them along with vt and parray. AccessData and UnaccessData, like Lock and
 * Unlock, must be paired, because a locked array can be neither resized nor released.
 * One-dimensional byte arrays without elements are also reported to the empty-file notes in
 * FileVersion.
 */
#include "platform/afx/OleSafeArray.h"

#include "platform/afx/Exceptions.h"
#include "platform/afx/FileVersion.h"

#include <cstring>
#include <vector>

namespace {

// VT_ARRAY | VT_UI1 passes. With VT_BYREF added it fails, because the VARIANT then only points to
// an array that belongs to someone else.
bool HoldsOwnArray(const VARIANT& v) {
    return (v.vt & (VT_ARRAY | VT_BYREF)) == VT_ARRAY;
}

// Element types that own something (a string, a value, an interface) cannot be filled by
// copying bytes.
bool OwnsResources(VARTYPE vt) {
    // A copied BSTR or interface pointer would have two owners and be released twice.
    return vt == VT_BSTR || vt == VT_VARIANT || vt == VT_DISPATCH || vt == VT_UNKNOWN;
}

// The context stays a plain literal until a failure needs it, so no copy of it is built per call.
void Check(HRESULT hr, LPCTSTR context) {
    if (SUCCEEDED(hr))
        return;
    if (hr == E_OUTOFMEMORY)
        AfxThrowMemoryException(context);
    AfxThrowOleException(hr, context);
}

// Why SafeArrayCreate gave nothing: a type it does not take, or not enough memory.
[[noreturn]] void ThrowCreateFailure(VARTYPE vt, DWORD dims, const SAFEARRAYBOUND* bounds) {
    // An array of no elements needs hardly any memory, so if even this one fails, the element type
    // is taken to be the cause.
    const SAFEARRAYBOUND none{0, 0};
    SAFEARRAY* probe = SafeArrayCreate(vt, 1, &none);
    if (!probe) {
        CString context;
        context.Format("Cannot create an array of element type %u", static_cast<unsigned>(vt));
        AfxThrowOleException(DISP_E_BADVARTYPE, context);
    }
    unsigned long long bytes = SafeArrayGetElemsize(probe);
    (void)SafeArrayDestroy(probe);
    // The flag is kept across the loop, since the product may wrap once and then look valid.
    // Elements of 8 bytes in dimensions of 3 and 5 give 120 bytes.
    bool overflow = false;
    for (DWORD i = 0; i < dims; ++i)
        overflow |= __builtin_mul_overflow(bytes, bounds[i].cElements, &bytes);
    CString what;
    if (overflow)
        what = "an array larger than the address space";
    else
        what.Format("an array of %llu bytes", bytes);
    AfxThrowMemoryException(what);
}

} // namespace

COleSafeArray::COleSafeArray() {
    // The destructor hands this VARIANT to VariantClear, which reads vt, so vt must be set from
    // the start.
    ResetValue();
}

COleSafeArray::COleSafeArray(const SAFEARRAY& saSrc, VARTYPE vtSrc) {
    ResetValue();
    SAFEARRAY* copy = nullptr;
    // SafeArrayCopy takes a non-const pointer although it only reads the source, hence the cast.
    Check(SafeArrayCopy(const_cast<SAFEARRAY*>(&saSrc), &copy), "Cannot copy the array");
    // The element type is taken from the caller and must match the array. For VT_UI1 the result is
    // 0x2011.
    vt = static_cast<VARTYPE>(VT_ARRAY | vtSrc);
    parray = copy;
    m_dwDims = SafeArrayGetDim(copy);
    m_dwElementSize = SafeArrayGetElemsize(copy);
}

COleSafeArray::COleSafeArray(const VARIANT& varSrc) {
    ResetValue();
    *this = varSrc;
}

// An empty VARIANT first, then a deep copy of the array through operator=.
COleSafeArray::COleSafeArray(const COleSafeArray& saSrc) // NOLINT(bugprone-copy-constructor-init)
    : VARIANT() {
    ResetValue();
    *this = saSrc;
}

// Without this overload the implicit assignment would copy the parray pointer, and two objects
// would release the same array.
COleSafeArray& COleSafeArray::operator=(const COleSafeArray& saSrc) {
    return *this = static_cast<const VARIANT&>(saSrc);
}

COleSafeArray& COleSafeArray::operator=(const VARIANT& varSrc) {
    // Comes before the type check, so assigning an empty object to itself does nothing instead of
    // throwing.
    if (&varSrc == this)
        return *this;
    if (!HoldsOwnArray(varSrc))
        AfxThrowOleException(DISP_E_TYPEMISMATCH, "Cannot copy a value that is not an array");
    // VariantCopy leaves this as it was when the copy cannot be made.
    Check(VariantCopy(this, &varSrc), "Cannot copy the array");
    // Set only after the copy has succeeded, so that after a failure both fields still describe
    // the old array.
    m_dwDims = SafeArrayGetDim(parray);
    m_dwElementSize = SafeArrayGetElemsize(parray);
    return *this;
}

COleSafeArray::~COleSafeArray() {
    // A locked array (data still accessed) cannot be released; leaking it beats freeing
    // memory that is in use.
    (void)VariantClear(this);
}

void COleSafeArray::ResetValue() {
    VariantInit(this);
    // VariantInit sets only vt and leaves the value as it was.
    llVal = 0; // the whole value: parray reads as null
    m_dwDims = 0;
    m_dwElementSize = 0;
}

// Turns plain counts into bounds that start at 0: counts of 3 and 4 give the indexes 0 to 2 and 0
// to 3.
void COleSafeArray::Create(VARTYPE vtSrc, DWORD dwDims, DWORD* rgElements) {
    if (dwDims == 0 || !rgElements)
        AfxThrowOleException(E_INVALIDARG, "Cannot create an array without dimensions");
    std::vector<SAFEARRAYBOUND> bounds(dwDims);
    for (DWORD i = 0; i < dwDims; ++i)
        bounds[i] = SAFEARRAYBOUND{rgElements[i], 0};
    Create(vtSrc, dwDims, bounds.data());
}

void COleSafeArray::Create(VARTYPE vtSrc, DWORD dwDims, SAFEARRAYBOUND* rgsabounds) {
    // A SAFEARRAY keeps its number of dimensions in 16 bits, so 0xFFFF is the limit.
    if (dwDims == 0 || dwDims > 0xFFFF || !rgsabounds) {
        CString context;
        context.Format("Cannot create an array of %u dimensions", static_cast<unsigned>(dwDims));
        AfxThrowOleException(E_INVALIDARG, context);
    }
    // Bad arguments have been refused by now with the old array intact. From here on the old array
    // is gone, and a failed creation leaves the object empty.
    Clear();
    SAFEARRAY* array = SafeArrayCreate(vtSrc, dwDims, rgsabounds);
    if (!array)
        ThrowCreateFailure(vtSrc, dwDims, rgsabounds);
    vt = static_cast<VARTYPE>(VT_ARRAY | vtSrc);
    parray = array;
    m_dwDims = dwDims;
    m_dwElementSize = SafeArrayGetElemsize(array);
    // Only an array like this can stand for the contents of an empty file, so only this one may
    // use up the note.
    if (vtSrc == VT_UI1 && dwDims == 1 && rgsabounds[0].cElements == 0)
        afx::detail::TakeEmptyFileOrigin(array);
}

void COleSafeArray::CreateOneDim(VARTYPE vtSrc, DWORD dwElements, const void* pvSrcData,
                                 long nLBound) {
    // Checked before Create, so that a refused call keeps the present array.
    if (pvSrcData && OwnsResources(vtSrc)) {
        CString context;
        context.Format("Cannot fill an array of element type %u by copying bytes",
                       static_cast<unsigned>(vtSrc));
        AfxThrowOleException(E_INVALIDARG, context);
    }
    SAFEARRAYBOUND bound{dwElements, static_cast<LONG>(nLBound)};
    Create(vtSrc, 1, &bound);
    // Without source data the array stays as Create made it.
    if (pvSrcData && dwElements > 0) {
        void* data = nullptr;
        AccessData(&data);
        // The count is widened before the product: 0x40000000 elements of 8 bytes would wrap to 0
        // in 32 bits.
        std::memcpy(data, pvSrcData, std::size_t{dwElements} * m_dwElementSize);
        UnaccessData();
    }
}

SAFEARRAY* COleSafeArray::ArrayOrThrow(const char* operation) const {
    // Both tests are needed: vt may announce an array while parray is null.
    if (!HoldsOwnArray(*this) || !parray) {
        CString context;
        context.Format("Cannot %s: the variable holds no array", operation);
        AfxThrowOleException(E_INVALIDARG, context);
    }
    return parray;
}

SAFEARRAY* COleSafeArray::OneDimOrThrow(const char* operation) const {
    SAFEARRAY* array = ArrayOrThrow(operation);
    if (array->cDims != 1) {
        CString context;
        context.Format("Cannot %s: the array has %u dimensions, not one", operation,
                       static_cast<unsigned>(array->cDims));
        AfxThrowOleException(E_INVALIDARG, context);
    }
    return array;
}

void COleSafeArray::AccessData(void** ppvData) {
    SAFEARRAY* array = ArrayOrThrow("access the data of the array");
    Check(SafeArrayAccessData(array, ppvData), "Cannot access the data of the array");
    // Noted only after the access has succeeded. A save of this buffer writes no bytes, so this
    // access is how it finds the buffer's origin.
    if (vt == (VT_ARRAY | VT_UI1) && array->cDims == 1 && array->rgsabound[0].cElements == 0)
        afx::detail::NoteEmptyArrayAccessed(array);
}

void COleSafeArray::UnaccessData() {
    SAFEARRAY* array = ArrayOrThrow("give back the data of the array");
    Check(SafeArrayUnaccessData(array), "Cannot give back the data of the array");
}

void COleSafeArray::Lock() {
    Check(SafeArrayLock(ArrayOrThrow("lock the array")), "Cannot lock the array");
}

void COleSafeArray::Unlock() {
    Check(SafeArrayUnlock(ArrayOrThrow("unlock the array")), "Cannot unlock the array");
}

DWORD COleSafeArray::GetDim() const {
    // Answers 0 for a variable without an array, where the other queries throw.
    return HoldsOwnArray(*this) ? SafeArrayGetDim(parray) : 0;
}

DWORD COleSafeArray::GetElemSize() const {
    return SafeArrayGetElemsize(ArrayOrThrow("get the element size of the array"));
}

DWORD COleSafeArray::GetOneDimSize() const {
    // The count itself: an upper bound of a 32-bit LONG cannot express every count.
    return OneDimOrThrow("get the size of the array")->rgsabound[0].cElements;
}

void COleSafeArray::GetLBound(DWORD dwDim, long* pLBound) const {
    // The call needs a 32-bit LONG, while the caller's long may be wider. The result is handed
    // over only on success. dwDim counts from 1.
    LONG bound = 0;
    Check(SafeArrayGetLBound(ArrayOrThrow("get a bound of the array"), dwDim, &bound),
          "Cannot get a bound of the array");
    *pLBound = bound;
}

void COleSafeArray::GetUBound(DWORD dwDim, long* pUBound) const {
    LONG bound = 0;
    Check(SafeArrayGetUBound(ArrayOrThrow("get a bound of the array"), dwDim, &bound),
          "Cannot get a bound of the array");
    *pUBound = bound;
}

void COleSafeArray::ResizeOneDim(DWORD dwElements) {
    SAFEARRAY* array = OneDimOrThrow("resize the array");
    // The lower bound is kept: an array from 1 to 3 resized to 5 elements runs from 1 to 5.
    const SAFEARRAYBOUND bound{dwElements, array->rgsabound[0].lLbound};
    CString context;
    context.Format("Cannot resize the array to %u elements", static_cast<unsigned>(dwElements));
    Check(SafeArrayRedim(array, &bound), context);
}

void COleSafeArray::Destroy() {
    Clear();
}

void COleSafeArray::Clear() {
    // Throws while the array is locked, before ResetValue could drop the only pointer to it.
    Check(VariantClear(this), "Cannot release the array");
    ResetValue();
}

void COleSafeArray::Attach(VARIANT& varSrc) {
    if (!HoldsOwnArray(varSrc))
        AfxThrowOleException(DISP_E_TYPEMISMATCH, "Cannot attach a value that is not an array");
    // Must come before Clear, which would release the very array that is to be attached.
    if (&varSrc == this)
        return;
    Clear();
    // Copies the pointer, not the elements. Emptying varSrc below then leaves this object as the
    // only owner.
    static_cast<VARIANT&>(*this) = varSrc;
    m_dwDims = SafeArrayGetDim(parray);
    m_dwElementSize = SafeArrayGetElemsize(parray);
    VariantInit(&varSrc);
    varSrc.llVal = 0;
}

VARIANT COleSafeArray::Detach() {
    // Ownership passes to the caller, who must clear the returned VARIANT. ResetValue forgets the
    // array without releasing it, so the destructor finds nothing to free.
    const VARIANT value = *this;
    ResetValue();
    return value;
}
