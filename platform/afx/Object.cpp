/*
 * Answers type questions by walking the chain of run-time class records up to CObject's own, which
 * has no base, and creates objects through the function a record holds.
 */
#include "platform/afx/Object.h"

CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF,
                                       nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const {
    return &classCObject;
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const {
    return GetRuntimeClass()->IsDerivedFrom(pClass) ? TRUE : FALSE;
}

CObject* CRuntimeClass::CreateObject() const {
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    // Starts at this record, so a class counts as derived from itself.
    for (const CRuntimeClass* c = this; c; c = c->GetBaseClass()) {
        if (c == pBaseClass) {
            return true;
        }
    }
    return false;
}
