// Compiled by the tests with and without each fault: a message map accepts a handler only with
// the signature its entry calls, and only from the map's class or one of its bases.
#include "platform/afx/CmdTarget.h"

class CUnrelated : public CCmdTarget {
public:
    void OnSomething() {}
};

class CProbe : public CCmdTarget {
public:
    void OnClicked() {}
    int OnWrongResult() { return 0; }
    void OnWrongArguments(int) {}
    void OnNotify(NMHDR*, LRESULT*) {}

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbe, CCmdTarget)
#if defined(WRONG_RESULT)
    ON_BN_CLICKED(1, &CProbe::OnWrongResult)
#elif defined(WRONG_ARGUMENTS)
    ON_BN_CLICKED(1, &CProbe::OnWrongArguments)
#elif defined(NOTIFY_AS_COMMAND)
    ON_BN_CLICKED(1, &CProbe::OnNotify)
#elif defined(UNRELATED_CLASS)
    ON_BN_CLICKED(1, &CUnrelated::OnSomething)
#else
    ON_BN_CLICKED(1, &CProbe::OnClicked)
    ON_NOTIFY(UDN_DELTAPOS, 2, &CProbe::OnNotify)
#endif
END_MESSAGE_MAP()
