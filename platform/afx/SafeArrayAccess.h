// COleSafeArrayAccess: the data of a safe array for the object's lifetime. The access is given
// back however the scope ends, so an exception never leaves the array locked.
#pragma once

#include "platform/afx/Exceptions.h"
#include "platform/afx/OleSafeArray.h"

class COleSafeArrayAccess {
public:
    explicit COleSafeArrayAccess(COleSafeArray& array) : m_array(array) {
        m_array.AccessData(&m_pData);
    }
    ~COleSafeArrayAccess() {
        try {
            m_array.UnaccessData();
        } catch (const CException&) {
            // The array was released behind the access's back; there is nothing to give back.
        }
    }
    COleSafeArrayAccess(const COleSafeArrayAccess&) = delete;
    COleSafeArrayAccess& operator=(const COleSafeArrayAccess&) = delete;

    [[nodiscard]] BYTE* GetData() const { return static_cast<BYTE*>(m_pData); }

private:
    COleSafeArray& m_array;
    void* m_pData = nullptr;
};
