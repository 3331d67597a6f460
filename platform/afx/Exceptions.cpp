/*
 * Gives the library's exceptions their texts, shows them and throws them. GetErrorMessage and
 * ReportError in the base class both take their text from the virtual GetErrorText, so a class
 * that overrides it changes the copied text and the message box together. File errors carry a
 * general cause and, where there is one, the errno value, and the text prefers the more exact of
 * the two. COleException::Process goes the other way and reduces an exception to a single SCODE
 * for callers that take only a code.
 */
#include "platform/afx/Exceptions.h"

#include "platform/afx/MessageBox.h"
#include "platform/afx/PathName.h"
#include "platform/ole/OleAuto.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(COleException, CException)
IMPLEMENT_DYNAMIC(COleDispatchException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)

namespace {

// The last resort of ReportError, when neither GetErrorText nor GetErrorMessage yields anything.
constexpr const char* kNoErrorText = "An unexpected error occurred, and no description of it is "
                                     "available.";

// The words must fit between "Cannot" and the file name, hence "seek in" and "get the length of".
const char* VerbOf(CFileException::Operation operation) {
    using Op = CFileException::Operation;
    switch (operation) {
    case Op::open:
        return "open";
    case Op::read:
        return "read";
    case Op::write:
        return "write";
    case Op::seek:
        return "seek in";
    case Op::getLength:
        return "get the length of";
    case Op::setLength:
        return "set the length of";
    case Op::flush:
        return "flush";
    case Op::close:
        return "close";
    case Op::remove:
        return "remove";
    case Op::rename:
        return "rename";
    case Op::save:
        return "save";
    // Leaves the switch for the common return below, which also serves a value outside the
    // enumeration.
    case Op::access:
        break;
    }
    return "access";
}

// For an error without an errno value.
const char* CauseText(int cause) {
    switch (cause) {
    case CFileException::none:
        return "no error occurred";
    case CFileException::fileNotFound:
        return "the file was not found";
    case CFileException::badPath:
        return "all or part of the path is invalid";
    case CFileException::tooManyOpenFiles:
        return "too many files are open";
    case CFileException::accessDenied:
        return "access is denied";
    case CFileException::invalidFile:
        return "the file handle is invalid";
    case CFileException::removeCurrentDir:
        return "the current folder cannot be removed";
    case CFileException::directoryFull:
        return "the folder is full";
    case CFileException::badSeek:
        return "the file position cannot be set";
    case CFileException::hardIO:
        return "a hardware error occurred";
    case CFileException::diskFull:
        return "the disk is full";
    case CFileException::endOfFile:
        return "the end of the file was reached";
    // Also reached by genericException, sharingViolation and lockViolation, which have no case
    // here. GetErrorText words the last two itself before it would call this function.
    default:
        return "an unspecified error occurred";
    }
}

} // namespace

// --- CException ---

BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
    // Done before the buffer is looked at, so the caller's variable is set even when no text can
    // be copied.
    if (pnHelpContext)
        *pnHelpContext = 0;
    const CString text = GetErrorText();
    // A size of 0 must not get past this test: nMaxError is unsigned, and 0 - 1 would wrap to a
    // huge count. With a size of 10, at most 9 bytes are copied and the terminator follows them.
    if (lpszError && nMaxError > 0) {
        const std::size_t n = std::min<std::size_t>(text.str().size(), nMaxError - 1);
        std::memcpy(lpszError, text.GetString(), n);
        lpszError[n] = '\0';
    }
    // Tells whether there is a text, not whether it was copied or fitted: a null buffer or a cut
    // text still gives TRUE.
    return !text.IsEmpty();
}

int CException::ReportError(UINT nType, UINT /*nMessageID: no string resources here*/) const {
    CString text = GetErrorText();
    if (text.IsEmpty()) {
        // A class of the program's own may only override GetErrorMessage.
        char buffer[1024] = {};
        // If GetErrorMessage is not overridden either, the base version finds the same empty text
        // and returns FALSE, which leads to the general message.
        if (GetErrorMessage(buffer, sizeof buffer))
            text = buffer;
        else
            text = kNoErrorText;
    }
    return AfxMessageBox(text, MB_ICONERROR | nType);
}

CString CException::GetErrorText() const {
    // The empty text is the signal for "none": GetErrorMessage then returns FALSE and ReportError
    // looks further.
    return CString();
}

// --- CFileException ---

CFileException::CFileException(int cause, LONG lOsError, LPCTSTR lpszFileName, Operation operation)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszFileName), m_operation(operation) {}

// Several errno values share one cause, so the mapping cannot be reversed. That is why the
// exception keeps lOsError beside the cause: a folder opened as a file becomes accessDenied, yet
// its text can still say that it is a folder.
int CFileException::OsErrorToException(LONG lOsError) {
    switch (lOsError) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EEXIST:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case EBUSY:
        return removeCurrentDir;
    case EMLINK:
        return directoryFull;
    case ESPIPE:
        return badSeek;
    case EIO:
        return hardIO;
    // EAGAIN has the same number on Linux, so it is covered here and a second label for it would
    // not compile.
    case EWOULDBLOCK:
        return sharingViolation;
    case ENOLCK:
    case EDEADLK:
        return lockViolation;
    case ENOSPC:
    case EDQUOT:
    // A file beyond the size limit counts as a full disk in the cause only; the text still comes
    // from strerror for EFBIG.
    case EFBIG:
        return diskFull;
    // Also takes -1, the mark for "no errno value".
    default:
        return genericException;
    }
}

void CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName, Operation operation) {
    throw CFileException(OsErrorToException(lOsError), lOsError, lpszFileName, operation);
}

// For a caller that knows the cause better than the errno value does. ENOENT on its own maps to
// fileNotFound; passed here with badPath it makes GetErrorText name the missing folder instead.
void CFileException::ThrowErrno(int cause, LONG lOsError, LPCTSTR lpszFileName,
                                Operation operation) {
    throw CFileException(cause, lOsError, lpszFileName, operation);
}

CString CFileException::GetErrorText() const {
    CString reason;
    // The reasons are tried from the most specific to the most general, so their order matters:
    // strerror placed earlier would hide the wording for locked files, folders and missing parent
    // folders. CauseText is left for errors without a positive errno. Cause endOfFile with -1,
    // reading /x/y, gives "Cannot read /x/y: the end of the file was reached".
    if (!m_strReason.IsEmpty())
        reason = m_strReason;
    else if (m_cause == sharingViolation || m_cause == lockViolation)
        reason = "the file is in use by another program";
    else if (m_lOsError == EISDIR)
        reason = "it is a folder, not a file";
    else if (m_cause == badPath && m_lOsError == ENOENT && !m_strFileName.IsEmpty())
        reason.Format("the folder %s does not exist",
                      afx::detail::ParentFolder(m_strFileName).GetString());
    else if (m_lOsError > 0)
        reason = std::strerror(m_lOsError);
    else
        reason = CauseText(m_cause);

    CString text;
    if (m_strFileName.IsEmpty())
        text.Format("Cannot %s a file with no name: %s", VerbOf(m_operation), reason.GetString());
    else
        text.Format("Cannot %s %s: %s", VerbOf(m_operation), m_strFileName.GetString(),
                    reason.GetString());
    return text;
}

// --- CMemoryException ---

CString CMemoryException::GetErrorText() const {
    if (m_strWhat.IsEmpty())
        return CString("Out of memory");
    return "Out of memory: cannot allocate " + m_strWhat;
}

// --- COleException ---

SCODE COleException::Process(const CException& e) {
    // The classes tested here do not derive from one another, so at most one of the casts
    // succeeds.
    if (const auto* ole = dynamic_cast<const COleException*>(&e))
        return ole->m_sc;
    // m_scError is 0 when the component gave only m_wCode. Returning that 0 would mean S_OK, so
    // DISP_E_EXCEPTION takes its place.
    if (const auto* dispatch = dynamic_cast<const COleDispatchException*>(&e))
        return dispatch->m_scError != 0 ? dispatch->m_scError : DISP_E_EXCEPTION;
    if (dynamic_cast<const CMemoryException*>(&e))
        return E_OUTOFMEMORY;
    // Other classes, CFileException and CUserException among them, have no code of their own and
    // end here.
    return E_UNEXPECTED;
}

CString COleException::GetErrorText() const {
    CString text;
    // The strings behind the GetString calls may be temporaries; they live until the whole Format
    // call is done. The cast is there because %X expects an unsigned value and SCODE is signed.
    text.Format("%s (%s, error 0x%08X)",
                m_strContext.IsEmpty() ? "An automation operation failed"
                                       : m_strContext.GetString(),
                AfxDescribeScode(m_sc).GetString(), static_cast<unsigned>(m_sc));
    return text;
}

// --- COleDispatchException ---

CString COleDispatchException::GetErrorText() const {
    // The component's own words come first, then the SCODE, then the plain code. With no
    // description, m_scError 0 and m_wCode 7, the text is "The component reported error 7".
    if (!m_strDescription.IsEmpty())
        return m_strDescription;
    CString text;
    if (m_scError != 0)
        text.Format("The component reported an error: %s (error 0x%08X)",
                    AfxDescribeScode(m_scError).GetString(), static_cast<unsigned>(m_scError));
    else
        text.Format("The component reported error %u", static_cast<unsigned>(m_wCode));
    return text;
}

// --- CUserException ---

int CUserException::ReportError(UINT, UINT) const {
    // The class has no text of its own, so the base version would show the general message after
    // the user has already been told. 0 stands for no box shown.
    return 0;
}

// --- helpers ---

CString AfxDescribeScode(SCODE sc) {
    switch (sc) {
    case S_OK:
        return "success";
    case S_FALSE:
        return "success, with nothing done";
    case E_NOTIMPL:
        return "not implemented";
    case E_NOINTERFACE:
        return "no such interface";
    case E_POINTER:
        return "invalid pointer";
    case E_FAIL:
        return "unspecified failure";
    case E_UNEXPECTED:
        return "unexpected failure";
    case E_OUTOFMEMORY:
        return "out of memory";
    case E_INVALIDARG:
        return "invalid argument";
    case REGDB_E_CLASSNOTREG:
        return "class not registered";
    case CO_E_CLASSSTRING:
        return "invalid class string";
    case DISP_E_UNKNOWNINTERFACE:
        return "unknown interface";
    case DISP_E_MEMBERNOTFOUND:
        return "member not found";
    case DISP_E_PARAMNOTFOUND:
        return "parameter not found";
    case DISP_E_TYPEMISMATCH:
        return "type mismatch";
    case DISP_E_BADVARTYPE:
        return "bad variable type";
    case DISP_E_EXCEPTION:
        return "the component raised an exception";
    case DISP_E_OVERFLOW:
        return "value out of range";
    case DISP_E_BADINDEX:
        return "index out of range";
    case DISP_E_ARRAYISLOCKED:
        return "the array is locked";
    case DISP_E_BADPARAMCOUNT:
        return "wrong number of parameters";
    // The code itself is not lost: the texts of COleException and COleDispatchException add it in
    // hexadecimal.
    default:
        return "unknown error";
    }
}

// There is no parameter for the operation, so it stays at access and the text begins with "Cannot
// access". ThrowErrno takes one.
void AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName) {
    throw CFileException(cause, lOsError, lpszFileName);
}

void AfxThrowMemoryException(LPCTSTR lpszWhat) {
    throw CMemoryException(lpszWhat);
}

void AfxThrowOleException(SCODE sc, LPCTSTR lpszContext) {
    throw COleException(sc, lpszContext);
}

// m_scError keeps its 0, so COleException::Process turns this exception into DISP_E_EXCEPTION
// whatever wCode is.
void AfxThrowOleDispatchException(WORD wCode, LPCTSTR lpszDescription, UINT nHelpID) {
    throw COleDispatchException(lpszDescription, nHelpID, wCode);
}

// To be called only after the user has been told, since the exception itself shows nothing.
// CDataExchange::Fail ends with it.
void AfxThrowUserException() {
    throw CUserException();
}
