// COleSafeArray: a VARIANT that holds a SAFEARRAY (or nothing), and releases it. The object IS
// the VARIANT, so its address can be handed to a component that works on the array in place.
// Failures throw COleException with the SCODE, or CMemoryException when the array cannot be
// allocated.
#pragma once

#include "platform/afx/String.h"
#include "platform/ole/OleAuto.h"

class COleSafeArray : public VARIANT {
public:
    // Empty (VT_EMPTY, every byte of the value zero, so parray is null).
    COleSafeArray();
    COleSafeArray(const SAFEARRAY& saSrc, VARTYPE vtSrc);
    explicit COleSafeArray(const VARIANT& varSrc);
    COleSafeArray(const COleSafeArray& saSrc);
    COleSafeArray& operator=(const COleSafeArray& saSrc);
    COleSafeArray& operator=(const VARIANT& varSrc);
    ~COleSafeArray(); // releases the array; a locked array is leaked rather than freed in use

    operator LPVARIANT() { return this; }
    operator const VARIANT*() const { return this; }

    // Releases what the variable holds, then creates an array of vtSrc elements with the given
    // bounds (Create with element counts: lower bounds 0). The elements are zero.
    void Create(VARTYPE vtSrc, DWORD dwDims, DWORD* rgElements);
    void Create(VARTYPE vtSrc, DWORD dwDims, SAFEARRAYBOUND* rgsabounds);
    // One dimension, filled from pvSrcData when given (element types without resources of
    // their own only: no BSTR, VARIANT or interface elements).
    void CreateOneDim(VARTYPE vtSrc, DWORD dwElements, const void* pvSrcData = nullptr,
                      long nLBound = 0);

    void AccessData(void** ppvData);
    void UnaccessData();
    void Lock();
    void Unlock();

    [[nodiscard]] DWORD GetDim() const; // 0 when there is no array
    [[nodiscard]] DWORD GetElemSize() const;
    [[nodiscard]] DWORD GetOneDimSize() const;
    void GetLBound(DWORD dwDim, long* pLBound) const;
    void GetUBound(DWORD dwDim, long* pUBound) const;
    // Changes the element count; the data up to the shorter length stay, new elements are zero.
    void ResizeOneDim(DWORD dwElements);

    // Destroy releases the array (refused while it is accessed); Clear releases any value.
    void Destroy();
    void Clear();
    // Takes over the array of varSrc, which becomes empty.
    void Attach(VARIANT& varSrc);
    // Gives up the value without releasing it; the variable becomes empty.
    [[nodiscard]] VARIANT Detach();

    DWORD m_dwElementSize = 0;
    DWORD m_dwDims = 0;

private:
    SAFEARRAY* ArrayOrThrow(const char* operation) const;
    SAFEARRAY* OneDimOrThrow(const char* operation) const;
    void ResetValue();
};
