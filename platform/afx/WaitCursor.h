// CWaitCursor: the busy cursor for the lifetime of the object.
#pragma once

class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

    void Restore(); // shows the wait cursor again after a prompt replaced it
};
