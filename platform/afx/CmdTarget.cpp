/*
 * Looks up message map entries and runs the handler that an entry names. OnCmdMsg gets the table
 * of the object's real class through the virtual GetMessageMap, searches it and then its base
 * tables, and calls the thunk of the first match. CCmdTarget's own table is empty and ends the
 * chain.
 */
#include "platform/afx/CmdTarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode,
                                            UINT nID) {
    for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e && e->pfn; ++e) {
            // Both ends of the id range count, so a window message entry, with 0 for both, matches
            // just id 0.
            if (e->nMessage == nMessage && e->nCode == nCode && nID >= e->nID &&
                nID <= e->nLastID) {
                return e;
            }
        }
    }
    return nullptr;
}

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, UINT nMessage, UINT nCode, WPARAM wParam, LPARAM lParam,
                          LRESULT* pResult) {
    const AFX_MSGMAP_ENTRY* entry = AfxFindMessageEntry(GetMessageMap(), nMessage, nCode, nID);
    if (!entry) {
        return FALSE;
    }
    const LRESULT result = entry->pfn(this, wParam, lParam);
    if (pResult) {
        *pResult = result;
    }
    return TRUE;
}
