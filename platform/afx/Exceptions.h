// The class library's exceptions. Unlike the original platform, which throws pointers to heap
// objects that the catcher must Delete(), these are thrown BY VALUE and caught by reference:
//     try { CFile f(name, CFile::modeRead); ... }
//     catch (const CFileException& e) { e.ReportError(); }
// Every exception can say what failed, on which input and why (GetErrorText), and the message
// dispatch reports what escapes a handler through ReportError.
#pragma once

#include "platform/afx/Object.h"
#include "platform/afx/String.h"
#include "platform/win/WinUser.h"

using PUINT = UINT*;

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    ~CException() override = default;

    // Copies the text, cut to nMaxError - 1 bytes and terminated, into lpszError. FALSE when
    // there is no text. *pnHelpContext, when given, receives 0: there is no help file.
    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError,
                                 PUINT pnHelpContext = nullptr) const;
    // Shows the text in a message box with the error icon and the buttons of nType; returns
    // the box's result. Without a text it shows a general one.
    virtual int ReportError(UINT nType = MB_OK, UINT nMessageID = 0) const;

    // The whole text, never cut; empty when there is none.
    [[nodiscard]] virtual CString GetErrorText() const;

    // Kept so that code written for thrown pointers compiles; a value needs no deleting.
    void Delete() {}

protected:
    CException() = default;
    CException(const CException&) = default;
    CException& operator=(const CException&) = default;
};

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    // What was being done to the file; it starts the text ("Cannot write /x/y: ...").
    enum class Operation {
        access,
        open,
        read,
        write,
        seek,
        getLength,
        setLength,
        flush,
        close,
        remove,
        rename,
        save
    };

    explicit CFileException(int cause = none, LONG lOsError = -1, LPCTSTR lpszFileName = nullptr,
                            Operation operation = Operation::access);

    int m_cause;
    LONG m_lOsError;     // the errno value, or -1 when there is none
    CString m_strReason; // when set, the reason the text gives instead of the cause's
    CString m_strFileName;
    Operation m_operation;

    // The cause that an errno value stands for.
    [[nodiscard]] static int OsErrorToException(LONG lOsError);
    // Throws the exception for an errno value.
    [[noreturn]] static void ThrowOsError(LONG lOsError, LPCTSTR lpszFileName = nullptr,
                                          Operation operation = Operation::access);
    [[noreturn]] static void ThrowErrno(int cause, LONG lOsError, LPCTSTR lpszFileName = nullptr,
                                        Operation operation = Operation::access);

    // "Cannot open /x/y: Permission denied".
    [[nodiscard]] CString GetErrorText() const override;
};

class CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    // What was being allocated, when known ("an array of 4294967295 bytes").
    explicit CMemoryException(LPCTSTR lpszWhat = nullptr) : m_strWhat(lpszWhat) {}

    CString m_strWhat;

    // "Out of memory", with what could not be allocated.
    [[nodiscard]] CString GetErrorText() const override;
};

class COleException : public CException {
    DECLARE_DYNAMIC(COleException)
public:
    // lpszContext says what failed ("Cannot access the data of the array").
    explicit COleException(SCODE sc = E_FAIL, LPCTSTR lpszContext = nullptr)
        : m_sc(sc), m_strContext(lpszContext) {}

    SCODE m_sc;
    CString m_strContext;

    [[nodiscard]] static SCODE Process(const CException& e);
    // "Cannot access the data of the array (type mismatch, error 0x80020005)".
    [[nodiscard]] CString GetErrorText() const override;
};

class COleDispatchException : public CException {
    DECLARE_DYNAMIC(COleDispatchException)
public:
    COleDispatchException(LPCTSTR lpszDescription, UINT nHelpID, WORD wCode)
        : m_wCode(wCode), m_strDescription(lpszDescription), m_dwHelpContext(nHelpID) {}

    WORD m_wCode;
    CString m_strDescription; // what the component said went wrong
    SCODE m_scError = 0;      // the component's SCODE, or 0 when it gave a code in m_wCode
    CString m_strSource;
    DWORD m_dwHelpContext;
    CString m_strHelpFile;

    // The description; without one, the meaning of the SCODE or of the code.
    [[nodiscard]] CString GetErrorText() const override;
};

// Thrown after the user has already been told (for example by a failed data exchange): it
// stops the operation and shows nothing more.
class CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
public:
    CUserException() = default;
    int ReportError(UINT nType = MB_OK, UINT nMessageID = 0) const override;
};

// The meaning of an HRESULT in a few words ("type mismatch"), or "unknown error" for a code
// the layer does not know.
[[nodiscard]] CString AfxDescribeScode(SCODE sc);

[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1,
                                        LPCTSTR lpszFileName = nullptr);
[[noreturn]] void AfxThrowMemoryException(LPCTSTR lpszWhat = nullptr);
[[noreturn]] void AfxThrowOleException(SCODE sc, LPCTSTR lpszContext = nullptr);
[[noreturn]] void AfxThrowOleDispatchException(WORD wCode, LPCTSTR lpszDescription,
                                               UINT nHelpID = 0);
[[noreturn]] void AfxThrowUserException();
