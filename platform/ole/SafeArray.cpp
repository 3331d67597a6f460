// SAFEARRAY functions. Arrays come from SafeArrayCreate or SafeArrayCopy only. Bounds are kept
// as the platform keeps them: rgsabound[0] is the last (right-most) dimension given at
// creation, which is the one whose elements are contiguous at the end of the data, so that
// SafeArrayRedim only ever adds or drops a tail. A zero-length array has pvData null.
#include "platform/ole/OleAuto.h"
#include "platform/ole/SafeArrayBlock.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

using ole::detail::blockOf;
using ole::detail::SafeArrayBlock;

namespace {

// Element sizes of the element types an array may hold; 0 for the unsupported ones.
ULONG elementSize(VARTYPE vt) {
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    // VARIANT_BOOL is a SHORT, hence two bytes rather than one.
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
        return 8;
    case VT_BSTR:
        return sizeof(BSTR);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

// rgsabound is declared with one element, but the allocation made by SafeArrayCreate has room for
// cDims of them, so indexes up to cDims - 1 are valid.
SAFEARRAYBOUND* boundsOf(SAFEARRAY* array) {
    return array->rgsabound;
}

// Bytes of data for the given dimensions, or nothing when the product overflows size_t.
std::optional<std::size_t> dataBytes(ULONG elementBytes, const SAFEARRAYBOUND* bounds, UINT dims) {
    // Starting from the element size makes the overflow check cover bytes, not just the element
    // count. A dimension of zero elements brings the total to 0, which is a valid size.
    std::size_t total = elementBytes;
    for (UINT i = 0; i < dims; ++i) {
        if (__builtin_mul_overflow(total, std::size_t{bounds[i].cElements}, &total)) {
            return std::nullopt;
        }
    }
    return total;
}

// Counts from the storage, not from the bounds: 40 bytes of 4-byte elements are 10. The divisor is
// never zero because SafeArrayCreate refuses types of size 0.
std::size_t elementCount(SAFEARRAY* array) {
    return blockOf(array)->storage.size() / array->cbElements;
}

// Releases what the elements [first, last) own and zeroes them.
void clearElements(SAFEARRAY* array, std::size_t first, std::size_t last) {
    // Only BSTR and VARIANT elements own anything; elements of other types are left as they are.
    const VARTYPE vt = blockOf(array)->vt;
    if (vt == VT_BSTR) {
        auto* strings = static_cast<BSTR*>(array->pvData);
        for (std::size_t i = first; i < last; ++i) {
            SysFreeString(strings[i]);
            strings[i] = nullptr;
        }
    } else if (vt == VT_VARIANT) {
        auto* variants = static_cast<VARIANT*>(array->pvData);
        for (std::size_t i = first; i < last; ++i) {
            (void)VariantClear(&variants[i]);
        }
    }
}

// Counterpart of the raw allocation and placement new in SafeArrayCreate, so the destructor is
// called by hand. It doesn't release what the elements own; clearElements must have run before.
void destroyBlock(SafeArrayBlock* block) {
    block->~SafeArrayBlock();
    ::operator delete(static_cast<void*>(block));
}

} // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds) {
    const ULONG elementBytes = elementSize(vt);
    // cDims is a USHORT, which sets the limit on dims.
    if (elementBytes == 0 || dims == 0 || dims > 0xFFFF || bounds == nullptr) {
        return nullptr;
    }
    const std::optional<std::size_t> bytes = dataBytes(elementBytes, bounds, dims);
    if (!bytes) {
        return nullptr;
    }
    // SAFEARRAY already contains one bound, so three dimensions need room for two more behind it.
    // The max below guarantees space for the whole SafeArrayBlock, trailing padding included, with
    // one dimension too.
    const std::size_t blockBytes = offsetof(SafeArrayBlock, descriptor) + sizeof(SAFEARRAY) +
                                   (dims - 1) * sizeof(SAFEARRAYBOUND);
    void* raw = ::operator new(std::max(blockBytes, sizeof(SafeArrayBlock)), std::nothrow);
    if (raw == nullptr) {
        return nullptr;
    }
    auto* block = new (raw) SafeArrayBlock;
    block->vt = vt;
    // New storage is zeroed, which makes each BSTR null and each VARIANT VT_EMPTY. Later clearing
    // and copying into the elements depend on that.
    if (!block->storage.resize(*bytes)) {
        destroyBlock(block);
        return nullptr;
    }
    SAFEARRAY* array = &block->descriptor;
    array->cDims = static_cast<USHORT>(dims);
    array->fFeatures = FADF_HAVEVARTYPE;
    array->cbElements = elementBytes;
    array->cLocks = 0;
    array->pvData = block->storage.data();
    SAFEARRAYBOUND* stored = boundsOf(array);
    for (UINT i = 0; i < dims; ++i) {
        // Bounds given as {2, 3} are stored as {3, 2}.
        stored[dims - 1 - i] = bounds[i];
    }
    return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    // Null counts as success, so VariantClear also works on an array VARIANT whose parray is null.
    if (array == nullptr) {
        return S_OK;
    }
    if (array->cLocks != 0) {
        return DISP_E_ARRAYISLOCKED;
    }
    // The elements go first, since clearElements reads the type and the data pointer that
    // destroyBlock takes away.
    clearElements(array, 0, elementCount(array));
    destroyBlock(blockOf(array));
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) {
    return array == nullptr ? 0 : array->cDims;
}

UINT SafeArrayGetElemsize(SAFEARRAY* array) {
    return array == nullptr ? 0 : array->cbElements;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt) {
    if (array == nullptr || vt == nullptr) {
        return E_INVALIDARG;
    }
    *vt = blockOf(array)->vt;
    return S_OK;
}

// dim counts from 1, the left-most dimension given at creation.
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound) {
    if (array == nullptr || bound == nullptr) {
        return E_INVALIDARG;
    }
    if (dim == 0 || dim > array->cDims) {
        return DISP_E_BADINDEX;
    }
    // Undoes the reversed storage: of three dimensions, dim 1 is at index 2 and dim 3 at index 0.
    // A lower bound of 1 with 5 elements gives an upper bound of 5.
    const SAFEARRAYBOUND& b = boundsOf(array)[array->cDims - dim];
    // The upper bound of an empty dimension is one below its lower bound.
    *bound = static_cast<LONG>(static_cast<long long>(b.lLbound) + b.cElements - 1);
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound) {
    if (array == nullptr || bound == nullptr) {
        return E_INVALIDARG;
    }
    if (dim == 0 || dim > array->cDims) {
        return DISP_E_BADINDEX;
    }
    *bound = boundsOf(array)[array->cDims - dim].lLbound;
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* array) {
    if (array == nullptr) {
        return E_INVALIDARG;
    }
    // One more lock would wrap the count to 0 and make a locked array look free.
    if (array->cLocks == 0xFFFFFFFFu) {
        return E_UNEXPECTED;
    }
    // Locks nest; just the first one enters the array in the set kept by noteLocked, and the last
    // unlock takes it out.
    if (array->cLocks++ == 0) {
        ole::detail::noteLocked(array, true);
    }
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array) {
    if (array == nullptr) {
        return E_INVALIDARG;
    }
    // An unlock without a matching lock is refused, as the decrement would wrap to the largest
    // count.
    if (array->cLocks == 0) {
        return E_UNEXPECTED;
    }
    if (--array->cLocks == 0) {
        ole::detail::noteLocked(array, false);
    }
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
    if (array == nullptr || data == nullptr) {
        return E_INVALIDARG;
    }
    // Locking comes before the pointer is handed out, because SafeArrayRedim could move the data
    // and SafeArrayDestroy free them; both refuse a locked array. Each success needs a matching
    // SafeArrayUnaccessData. An empty array succeeds too, with a null pointer.
    const HRESULT hr = SafeArrayLock(array);
    if (FAILED(hr)) {
        return hr;
    }
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) {
    return SafeArrayUnlock(array);
}

HRESULT SafeArrayRedim(SAFEARRAY* array, const SAFEARRAYBOUND* newBound) {
    if (array == nullptr || newBound == nullptr) {
        return E_INVALIDARG;
    }
    if (array->cLocks != 0) {
        return DISP_E_ARRAYISLOCKED;
    }
    SafeArrayBlock* block = blockOf(array);
    SAFEARRAYBOUND* bounds = boundsOf(array);
    // The new bound is put in place just long enough for dataBytes to multiply it with the other
    // dimensions, then taken back, so that the error returns below leave the bounds unchanged.
    const SAFEARRAYBOUND saved = bounds[0];
    bounds[0] = *newBound;
    const std::optional<std::size_t> bytes = dataBytes(array->cbElements, bounds, array->cDims);
    bounds[0] = saved;
    if (!bytes) {
        return E_OUTOFMEMORY;
    }
    const std::size_t oldCount = elementCount(array);
    // For 4-byte elements in bounds {2, 3}, shrinking the last to 2 goes from 24 to 16 bytes, so
    // elements 4 and 5 are released.
    const std::size_t newCount = *bytes / array->cbElements;
    if (newCount < oldCount) {
        // Shrinking never fails, so the dropped elements can be released first.
        clearElements(array, newCount, oldCount);
    }
    if (!block->storage.resize(*bytes)) {
        return E_OUTOFMEMORY;
    }
    // The resize may have moved the data, so the public pointer has to be refreshed.
    array->pvData = block->storage.data();
    // The lower bound is taken over as well, even when the element count stays the same.
    bounds[0] = *newBound;
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy) {
    if (copy == nullptr) {
        return E_INVALIDARG;
    }
    *copy = nullptr;
    // A null source yields a null copy and success, which lets VariantCopy handle a VARIANT with a
    // null parray.
    if (array == nullptr) {
        return S_OK;
    }
    const UINT dims = array->cDims;
    const SAFEARRAYBOUND* stored = boundsOf(array);
    // SafeArrayCreate expects creation order and reverses it again, so the stored bounds are
    // turned round first.
    std::unique_ptr<SAFEARRAYBOUND[]> creationOrder(new (std::nothrow) SAFEARRAYBOUND[dims]);
    if (!creationOrder) {
        return E_OUTOFMEMORY;
    }
    for (UINT i = 0; i < dims; ++i) {
        creationOrder[i] = stored[dims - 1 - i];
    }
    const VARTYPE vt = blockOf(array)->vt;
    SAFEARRAY* result = SafeArrayCreate(vt, dims, creationOrder.get());
    if (result == nullptr) {
        return E_OUTOFMEMORY;
    }
    const std::size_t count = elementCount(array);
    if (vt == VT_BSTR) {
        const auto* from = static_cast<const BSTR*>(array->pvData);
        auto* to = static_cast<BSTR*>(result->pvData);
        for (std::size_t i = 0; i < count; ++i) {
            if (from[i] != nullptr) {
                // The stored length is used instead of a scan, so text with embedded NULs is
                // copied whole. Null strings stay null.
                to[i] = SysAllocStringLen(from[i], SysStringLen(from[i]));
                // Elements not yet reached are still null, so destroying the partial copy frees
                // just the strings made so far.
                if (to[i] == nullptr) {
                    (void)SafeArrayDestroy(result);
                    return E_OUTOFMEMORY;
                }
            }
        }
    } else if (vt == VT_VARIANT) {
        const auto* from = static_cast<const VARIANT*>(array->pvData);
        auto* to = static_cast<VARIANT*>(result->pvData);
        for (std::size_t i = 0; i < count; ++i) {
            // Copies deeply: a VARIANT that holds an array comes back here through SafeArrayCopy.
            // The target is still VT_EMPTY, so clearing it first releases nothing.
            const HRESULT hr = VariantCopy(&to[i], &from[i]);
            if (FAILED(hr)) {
                (void)SafeArrayDestroy(result);
                return hr;
            }
        }
    } else if (count != 0) {
        std::memcpy(result->pvData, array->pvData, count * array->cbElements);
    }
    // Both arrays now share one ArrayOrigin object; it isn't duplicated.
    blockOf(result)->origin = blockOf(array)->origin;
    *copy = result;
    return S_OK;
}
