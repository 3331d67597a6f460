/*
 * Pins down the wording, the error codes and the throwing behaviour of the exception classes. The
 * text tests compare whole messages, so a change of wording has to be made here too. The report
 * test replaces the user with scripted answers and then checks what would have been shown. The
 * last test covers the helpers that throw, and the code an exception turns into at an automation
 * boundary.
 */
#include "platform/afx/Exceptions.h"
#include "platform/afx/PromptSeam.h"
#include "platform/ole/OleAuto.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

using Op = CFileException::Operation;

TEST(ExceptionTextTest, FileExceptionsSayWhatFailedOnWhichFileAndWhy) {
    struct Case {
        CFileException exception;
        const char* text;
    };
    // The first two rows expect the system's words for the errno value. The sharing violation
    // expects its own sentence although it has an errno, and the rows with -1 have no system error
    // to quote. A null path must still give a readable sentence.
    const Case cases[] = {
        {CFileException(CFileException::accessDenied, EACCES, "/x/y", Op::open),
         "Cannot open /x/y: Permission denied"},
        {CFileException(CFileException::diskFull, ENOSPC, "/x/y", Op::write),
         "Cannot write /x/y: No space left on device"},
        {CFileException(CFileException::sharingViolation, EWOULDBLOCK, "/x/y", Op::open),
         "Cannot open /x/y: the file is in use by another program"},
        {CFileException(CFileException::endOfFile, -1, "/x/y", Op::read),
         "Cannot read /x/y: the end of the file was reached"},
        {CFileException(CFileException::genericException, -1, nullptr, Op::open),
         "Cannot open a file with no name: an unspecified error occurred"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.exception.GetErrorText(), c.text);
}

TEST(ExceptionTextTest, OsErrorsMapToTheirCauses) {
    // Several system errors share one cause: EACCES, EROFS and EISDIR all become accessDenied.
    // EINVAL stands for errors without a cause of their own.
    const std::pair<LONG, int> cases[] = {
        {ENOENT, CFileException::fileNotFound},
        {ENOTDIR, CFileException::badPath},
        {EACCES, CFileException::accessDenied},
        {EROFS, CFileException::accessDenied},
        {EISDIR, CFileException::accessDenied},
        {EMFILE, CFileException::tooManyOpenFiles},
        {EWOULDBLOCK, CFileException::sharingViolation},
        {ENOSPC, CFileException::diskFull},
        {EIO, CFileException::hardIO},
        {EINVAL, CFileException::genericException},
    };
    for (const auto& [osError, cause] : cases)
        EXPECT_EQ(CFileException::OsErrorToException(osError), cause) << std::strerror(osError);

    try {
        // The exception must carry both the mapped cause and the raw errno, since the message
        // quotes the latter.
        CFileException::ThrowOsError(EACCES, "/x/y", Op::open);
    } catch (const CException& e) { // caught through the base, by reference
        // An ASSERT, so that the test stops before the static_cast if the type is wrong.
        ASSERT_TRUE(e.IsKindOf(RUNTIME_CLASS(CFileException)));
        const auto& file = static_cast<const CFileException&>(e);
        EXPECT_EQ(file.m_cause, CFileException::accessDenied);
        EXPECT_EQ(file.m_lOsError, EACCES);
        EXPECT_EQ(e.GetErrorText(), "Cannot open /x/y: Permission denied");
    }
}

TEST(ExceptionTextTest, OtherExceptionsExplainThemselves) {
    EXPECT_EQ(CMemoryException().GetErrorText(), "Out of memory");
    EXPECT_EQ(CMemoryException("an array of 10 bytes").GetErrorText(),
              "Out of memory: cannot allocate an array of 10 bytes");
    EXPECT_EQ(COleException(DISP_E_TYPEMISMATCH, "Cannot set Columns").GetErrorText(),
              "Cannot set Columns (type mismatch, error 0x80020005)");
    // The literal does not fit a signed 32-bit SCODE, hence the cast. With neither a description
    // nor a known code, both parts of the message fall back to general words.
    EXPECT_EQ(COleException(static_cast<SCODE>(0x80041234u)).GetErrorText(),
              "An automation operation failed (unknown error, error 0x80041234)");

    // A description wins over m_scError. Without one, the text comes from m_scError, and failing
    // that from the component's own code, the constructor's last argument.
    COleDispatchException described("Columns must be 0 to 100", 0, 0);
    described.m_scError = DISP_E_OVERFLOW;
    EXPECT_EQ(described.GetErrorText(), "Columns must be 0 to 100");
    COleDispatchException bare(nullptr, 0, 0);
    bare.m_scError = DISP_E_MEMBERNOTFOUND;
    EXPECT_EQ(bare.GetErrorText(),
              "The component reported an error: member not found (error 0x80020003)");
    EXPECT_EQ(COleDispatchException("", 0, 42).GetErrorText(), "The component reported error 42");
}

TEST(ExceptionTextTest, GetErrorMessageCutsToTheBuffer) {
    const CFileException e(CFileException::accessDenied, EACCES, "/x/y", Op::open);
    // Ten bytes hold nine characters and the terminator: "Cannot op". The '#' filling makes sure
    // that the terminator is one the call wrote.
    char buffer[10];
    std::memset(buffer, '#', sizeof buffer);
    // Starts at 99 so that a written 0 can be told from an untouched variable.
    UINT help = 99;
    EXPECT_TRUE(e.GetErrorMessage(buffer, sizeof buffer, &help));
    EXPECT_STREQ(buffer, "Cannot op");
    EXPECT_EQ(help, 0u);
    // An exception without text returns FALSE and must still empty the buffer, which holds "Cannot
    // op" from the call above.
    EXPECT_FALSE(CUserException().GetErrorMessage(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
}

TEST(ExceptionReportTest, ReportErrorShowsTheTextWithTheErrorIcon) {
    afx::ScriptedPrompts prompts;
    const afx::ScopedPromptResponder scope(prompts);
    // Answers are used in order, one for each box shown: IDOK for the file error, IDCANCEL for the
    // memory error. The user exception shows no box and so needs none.
    prompts.button(IDOK).button(IDCANCEL);

    const CFileException file(CFileException::accessDenied, EACCES, "/x/y", Op::open);
    EXPECT_EQ(file.ReportError(), IDOK);
    EXPECT_EQ(CMemoryException().ReportError(MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(CUserException().ReportError(), 0); // already reported: nothing is shown

    ASSERT_EQ(prompts.records().size(), 2u);
    EXPECT_EQ(prompts.records()[0].text, "Cannot open /x/y: Permission denied");
    // The error icon is added to whatever buttons the caller asked for; the default is MB_OK.
    EXPECT_EQ(prompts.records()[0].style, MB_ICONERROR | MB_OK);
    EXPECT_EQ(prompts.records()[1].text, "Out of memory");
    EXPECT_EQ(prompts.records()[1].style, MB_ICONERROR | MB_OKCANCEL);
    EXPECT_TRUE(prompts.errors().empty());
}

TEST(ExceptionThrowTest, HelpersThrowByValue) {
    // EXPECT_THROW matches the class itself, so a helper that threw a pointer to the exception
    // would fail here.
    EXPECT_THROW(AfxThrowFileException(CFileException::badPath, ENOTDIR, "/x"), CFileException);
    EXPECT_THROW(AfxThrowMemoryException(), CMemoryException);
    EXPECT_THROW(AfxThrowUserException(), CUserException);
    try {
        AfxThrowOleException(E_INVALIDARG);
    } catch (const COleException& e) {
        EXPECT_EQ(e.m_sc, E_INVALIDARG);
        // Process turns an exception into a status code: an OLE exception yields the code it
        // carries.
        EXPECT_EQ(COleException::Process(e), E_INVALIDARG);
    }
    try {
        // The code comes first here, but last in the constructor of COleDispatchException.
        AfxThrowOleDispatchException(7, "No data attached", 0);
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_wCode, 7);
        EXPECT_EQ(e.m_strDescription, "No data attached");
        // The component's own code 7 is not a status code, so the general DISP_E_EXCEPTION is
        // returned for it.
        EXPECT_EQ(COleException::Process(e), DISP_E_EXCEPTION);
    }
}

} // namespace
