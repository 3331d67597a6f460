// CObject and run-time class records: class names, sizes, schema, base classes and creation
// by default construction.
#pragma once

#include "platform/win/WinDef.h"

class CObject;

// A class is identified by the address of its record, not by its name, so each class needs exactly
// one.
struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;                  // 0xFFFF for classes that are not serialised
    CObject* (*m_pfnCreateObject)(); // null when not dynamically creatable
    // Null in CObject's record, which ends the walk up the bases.
    CRuntimeClass* (*m_pfnGetBaseClass)();

    // The caller owns the object; null when the class cannot be created dynamically.
    [[nodiscard]] CObject* CreateObject() const;
    [[nodiscard]] bool IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
    [[nodiscard]] CRuntimeClass* GetBaseClass() const {
        return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr;
    }
};

class CObject {
public:
    // Virtual, so that an object from CreateObject can be deleted through its CObject pointer.
    virtual ~CObject() = default;
    // Gives the record of the object's actual class, where the static GetThisClass answers for the
    // class it is called on. A class without the DECLARE macros reports its nearest base that has
    // them.
    virtual CRuntimeClass* GetRuntimeClass() const;
    [[nodiscard]] BOOL IsKindOf(const CRuntimeClass* pClass) const;

    static CRuntimeClass classCObject;
    static CRuntimeClass* GetThisClass() { return &classCObject; }

protected:
    // Protected, so that only derived classes can construct or copy the CObject part.
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

// For CFoo this declares classCFoo. The access stays public after the macro, so members that
// follow need their own access label.
#define DECLARE_DYNAMIC(class_name)                                                                \
public:                                                                                            \
    static CRuntimeClass class##class_name;                                                        \
    static CRuntimeClass* GetThisClass() {                                                         \
        return &class##class_name;                                                                 \
    }                                                                                              \
    CRuntimeClass* GetRuntimeClass() const override;

// Needs IMPLEMENT_DYNCREATE as its partner; IMPLEMENT_DYNAMIC would leave CreateObject undefined.
#define DECLARE_DYNCREATE(class_name)                                                              \
    DECLARE_DYNAMIC(class_name)                                                                    \
    static CObject* CreateObject();

// The values follow the field order of CRuntimeClass. It belongs in one source file, since it
// defines a static member and a function that is not inline. The base must be the direct one: a
// class skipped here is also skipped by IsKindOf.
#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                       \
    CRuntimeClass class_name::class##class_name = {#class_name,                                    \
                                                   static_cast<int>(sizeof(class_name)), wSchema,  \
                                                   pfnNew, &base_class_name::GetThisClass};        \
    CRuntimeClass* class_name::GetRuntimeClass() const {                                           \
        return &class_name::class##class_name;                                                     \
    }

// With no creating function in the record, CRuntimeClass::CreateObject gives null for the class.
#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                             \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

// The class needs a default constructor and must not be abstract.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                           \
    CObject* class_name::CreateObject() {                                                          \
        return new class_name; /* NOLINT(bugprone-macro-parentheses): a type */                    \
    }                                                                                              \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)
