// The dispatch contract of the byte grid, written once and met by every implementation: the
// grid itself and the recording stand-in that container tests put in its place.
#include "DispatchCalls.h"
#include "GridTestData.h"
#include "support/RecordingComponent.h"

#include "bytegrid/GridComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace bytegrid {
namespace {

// Ids 3 and 8 have no constant here: MalformedCallsAreRefused uses them as members that do not
// exist.
constexpr DISPID kShowAddress = 1;
constexpr DISPID kShowAscii = 2;
constexpr DISPID kModified = 4;
constexpr DISPID kAddressDigits = 5;
constexpr DISPID kDataDigits = 6;
constexpr DISPID kColumns = 7;
// The attachData helper passes this id as a literal 9, so the two must change together.
constexpr DISPID kAttachData = 9;

// One parameter of the suite. The name ends up in the test names, so it must keep to letters,
// digits and underscores; create makes a new component for each test, so no test sees another's
// changes.
struct Implementation {
    const char* name;
    std::function<std::unique_ptr<ole::IComponent>()> create;
};

// GoogleTest finds this by argument-dependent lookup; without it a parameter would print as raw
// bytes.
void PrintTo(const Implementation& implementation, std::ostream* os) {
    *os << implementation.name;
}

class ComponentContract : public ::testing::TestWithParam<Implementation> {
protected:
    // Every test starts from the same loaded state, whose values LoadedStateReadsBack lists. A
    // failed load is fatal here, so the test body is then skipped.
    void SetUp() override {
        component = GetParam().create();
        const std::vector<std::byte> state = templateState();
        ASSERT_EQ(component->Load(state), S_OK);
    }

    // The value a property reads, with its type checked.
    long long read(DISPID dispid, VARTYPE expected) {
        VARIANT result;
        const HRESULT hr = getProperty(*component, dispid, result);
        EXPECT_EQ(hr, S_OK) << "get " << dispid;
        EXPECT_EQ(result.vt, expected) << "get " << dispid;
        // The field is chosen by the expected type, not the returned one, so after a type mismatch
        // the number means nothing; the failure is already recorded by then. Only VT_BOOL and
        // VT_I2 are handled.
        return expected == VT_BOOL ? result.boolVal : result.iVal;
    }
    long long readBool(DISPID dispid) { return read(dispid, VT_BOOL); }
    long long readShort(DISPID dispid) { return read(dispid, VT_I2); }

    std::unique_ptr<ole::IComponent> component;
};

TEST_P(ComponentContract, LoadedStateReadsBack) {
    EXPECT_EQ(readBool(kShowAddress), VARIANT_TRUE);
    EXPECT_EQ(readBool(kShowAscii), VARIANT_TRUE);
    EXPECT_EQ(readBool(kModified), VARIANT_FALSE);
    EXPECT_EQ(readShort(kAddressDigits), 8);
    EXPECT_EQ(readShort(kDataDigits), 2);
    EXPECT_EQ(readShort(kColumns), 8);
}

// From the second write on, each value is the opposite of the one before, so an ignored write
// shows. The long 1 must read back as VARIANT_TRUE, which is -1, and not as the 1 that was put.
TEST_P(ComponentContract, BoolPropertiesTakeAnyIntegerAndReadBackAsVariantBool) {
    for (const DISPID dispid : {kShowAddress, kShowAscii, kModified}) {
        EXPECT_EQ(putProperty(*component, dispid, boolValue(false)), S_OK);
        EXPECT_EQ(readBool(dispid), VARIANT_FALSE) << dispid;
        EXPECT_EQ(putProperty(*component, dispid, longValue(1)), S_OK); // BOOL TRUE
        EXPECT_EQ(readBool(dispid), VARIANT_TRUE) << dispid;
        EXPECT_EQ(putProperty(*component, dispid, shortValue(0)), S_OK);
        EXPECT_EQ(readBool(dispid), VARIANT_FALSE) << dispid;
        EXPECT_EQ(putProperty(*component, dispid, boolValue(true)), S_OK);
        EXPECT_EQ(readBool(dispid), VARIANT_TRUE) << dispid;
    }
}

TEST_P(ComponentContract, DataDigitsAcceptsTwoFourEightOnly) {
    // The loaded value is 2, so this order makes each write a real change. Ending on 2 also makes
    // the VT_I4 write of 4 below a change, which the refused values then have to leave alone.
    for (const SHORT digits : {4, 8, 2}) {
        EXPECT_EQ(putProperty(*component, kDataDigits, shortValue(digits)), S_OK);
        EXPECT_EQ(readShort(kDataDigits), digits);
    }
    EXPECT_EQ(putProperty(*component, kDataDigits, longValue(4)), S_OK) << "VT_I4 converts";
    for (const LONG bad : {0, 1, 3, 6, 16, -2}) {
        EXPECT_TRUE(FAILED(putProperty(*component, kDataDigits, longValue(bad)))) << bad;
        EXPECT_EQ(readShort(kDataDigits), 4) << "kept after " << bad;
    }
    // The low 16 bits of 0x10002 are 2, a valid count: narrowing to SHORT before checking the
    // range would wrongly accept it.
    EXPECT_TRUE(FAILED(putProperty(*component, kDataDigits, longValue(0x10002))));
    EXPECT_EQ(readShort(kDataDigits), 4);
}

TEST_P(ComponentContract, AddressDigitsAcceptsFourAndEight) {
    EXPECT_EQ(putProperty(*component, kAddressDigits, shortValue(4)), S_OK);
    EXPECT_EQ(readShort(kAddressDigits), 4);
    // 2 is among the refused values although DataDigits takes it: the two properties do not share
    // a list.
    for (const SHORT bad : {0, 2, 6, 16}) {
        EXPECT_TRUE(FAILED(putProperty(*component, kAddressDigits, shortValue(bad)))) << bad;
    }
    EXPECT_EQ(readShort(kAddressDigits), 4);
    EXPECT_EQ(putProperty(*component, kAddressDigits, longValue(8)), S_OK);
    EXPECT_EQ(readShort(kAddressDigits), 8);
}

TEST_P(ComponentContract, ColumnsGivenOrAutomatic) {
    for (const SHORT columns : {1, 16, 100}) {
        EXPECT_EQ(putProperty(*component, kColumns, shortValue(columns)), S_OK);
        EXPECT_EQ(readShort(kColumns), columns);
    }
    // 101 is one past the upper bound, and 40000 does not fit a SHORT, where it would wrap to
    // -25536.
    for (const LONG bad : {-1, 101, 40000}) {
        EXPECT_TRUE(FAILED(putProperty(*component, kColumns, longValue(bad)))) << bad;
        EXPECT_EQ(readShort(kColumns), 100) << "kept after " << bad;
    }
    // Putting 0 asks for an automatic count. What reads back is the count in use, so only its
    // range is checked, not a number.
    EXPECT_EQ(putProperty(*component, kColumns, shortValue(0)), S_OK);
    const long long automatic = readShort(kColumns);
    EXPECT_GE(automatic, 1) << "the count in effect, never 0";
    EXPECT_LE(automatic, 100);
}

TEST_P(ComponentContract, ShowAsciiKeepsItsValueWhileWordsAreShown) {
    // The flag must survive a change of digits both ways: first it is turned off while 4 digits
    // are shown and is still off at 2, then it is turned on at 8 and is still on at 2.
    EXPECT_EQ(putProperty(*component, kDataDigits, shortValue(4)), S_OK);
    EXPECT_EQ(readBool(kShowAscii), VARIANT_TRUE);
    EXPECT_EQ(putProperty(*component, kShowAscii, boolValue(false)), S_OK);
    EXPECT_EQ(readBool(kShowAscii), VARIANT_FALSE);
    EXPECT_EQ(putProperty(*component, kDataDigits, shortValue(2)), S_OK);
    EXPECT_EQ(readBool(kShowAscii), VARIANT_FALSE);
    EXPECT_EQ(putProperty(*component, kDataDigits, shortValue(8)), S_OK);
    EXPECT_EQ(putProperty(*component, kShowAscii, boolValue(true)), S_OK);
    EXPECT_EQ(putProperty(*component, kDataDigits, shortValue(2)), S_OK);
    EXPECT_EQ(readBool(kShowAscii), VARIANT_TRUE);
}

TEST_P(ComponentContract, AttachDataByReferenceClearsModified) {
    OwnedBuffer buffer;
    buffer.assign({1, 2, 3});
    // The loaded state is unmodified, so the flag is set first; otherwise the check after
    // attaching would pass without anything being cleared.
    EXPECT_EQ(putProperty(*component, kModified, boolValue(true)), S_OK);
    VARIANT result;
    ASSERT_EQ(attachData(*component, &buffer.variant, result), S_OK);
    // The method's own status comes back in the result as a VT_ERROR, apart from the HRESULT of
    // the call itself.
    EXPECT_EQ(result.vt, VT_ERROR);
    EXPECT_EQ(result.scode, S_OK);
    EXPECT_EQ(readBool(kModified), VARIANT_FALSE);
    EXPECT_EQ(buffer.variant.vt, VT_ARRAY | VT_UI1) << "the owner keeps its array";

    OwnedBuffer empty;
    ASSERT_EQ(attachData(*component, &empty.variant, result), S_OK) << "VT_EMPTY is a buffer too";
}

TEST_P(ComponentContract, MalformedCallsAreRefused) {
    VARIANT result;
    for (const DISPID unknown : {0, 3, 8, 10, 100, -1}) {
        EXPECT_EQ(getProperty(*component, unknown, result), DISP_E_MEMBERNOTFOUND) << unknown;
        EXPECT_EQ(putProperty(*component, unknown, shortValue(1)), DISP_E_MEMBERNOTFOUND)
            << unknown;
    }
    // The id exists but only as a method, so reading it as a property is refused like an unknown
    // member.
    EXPECT_EQ(getProperty(*component, kAttachData, result), DISP_E_MEMBERNOTFOUND);

    VARIANT two[2] = {shortValue(1), shortValue(2)};
    DISPPARAMS twoArgs;
    twoArgs.rgvarg = two;
    twoArgs.cArgs = 2;
    EXPECT_EQ(component->Invoke(kColumns, DISPATCH_PROPERTYGET, &twoArgs, &result, nullptr),
              DISP_E_BADPARAMCOUNT);
    // With the value properly named as a put requires, the extra argument is the only thing wrong.
    DISPID named = DISPID_PROPERTYPUT;
    twoArgs.rgdispidNamedArgs = &named;
    twoArgs.cNamedArgs = 1;
    EXPECT_EQ(component->Invoke(kColumns, DISPATCH_PROPERTYPUT, &twoArgs, nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
    DISPPARAMS none;
    EXPECT_EQ(component->Invoke(kColumns, DISPATCH_PROPERTYPUT, &none, nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
    // The count is right for a put, but the value is not named DISPID_PROPERTYPUT, which has an
    // error of its own. The same parameters then serve as an AttachData call that is one argument
    // short.
    DISPPARAMS unnamed;
    VARIANT one = shortValue(4);
    unnamed.rgvarg = &one;
    unnamed.cArgs = 1;
    EXPECT_EQ(component->Invoke(kColumns, DISPATCH_PROPERTYPUT, &unnamed, nullptr, nullptr),
              DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(component->Invoke(kAttachData, DISPATCH_METHOD, &unnamed, &result, nullptr),
              DISP_E_BADPARAMCOUNT);

    // A string is refused by boolean and numeric properties alike. The null BSTR keeps the test
    // from having a string to free.
    VARIANT text;
    text.vt = VT_BSTR;
    text.bstrVal = nullptr;
    EXPECT_EQ(putProperty(*component, kShowAscii, text), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(putProperty(*component, kColumns, text), DISP_E_TYPEMISMATCH);
    // 8 is the loaded value, so none of the refused puts above, with their 1, 2 and 4, got
    // through.
    EXPECT_EQ(readShort(kColumns), 8) << "nothing changed";

    // Arguments go last first, so the buffer is element 1: here a plain VT_I2 where a reference to
    // a VARIANT is needed.
    VARIANT notByReference[2] = {longValue(0), shortValue(1)};
    DISPPARAMS badAttach;
    badAttach.rgvarg = notByReference;
    badAttach.cArgs = 2;
    EXPECT_EQ(component->Invoke(kAttachData, DISPATCH_METHOD, &badAttach, &result, nullptr),
              DISP_E_TYPEMISMATCH);
    // Now the reference has the right form, but the VARIANT behind it holds a number, neither
    // empty nor an array of bytes.
    VARIANT wrongContent = longValue(5);
    EXPECT_EQ(attachData(*component, &wrongContent, result), DISP_E_TYPEMISMATCH);
}

// Each entry runs the whole suite once, so another implementation is held to the contract by
// adding it here.
INSTANTIATE_TEST_SUITE_P(
    Implementations, ComponentContract,
    ::testing::Values(Implementation{"Grid", [] { return std::make_unique<GridComponent>(); }},
                      Implementation{
                          "Recording",
                          [] { return std::make_unique<testsupport::RecordingComponent>(); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bytegrid
