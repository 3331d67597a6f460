// The dispatch contract of the byte grid, written once and met by every implementation: the
// grid itself and the recording stand-in that container tests put in its place.
#include "bytegrid/DispatchCalls.h"
#include "bytegrid/GridTestData.h"
#include "support/RecordingComponent.h"

#include "bytegrid/component/GridComponent.h"
#include "bytegrid/component/GridInterface.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace bytegrid {
namespace {

// Holds two implementations of ole::IComponent to one set of tests, which reach them through Load
// and Invoke. A parameter carries a name and a factory; the fixture creates a new component for
// each test and loads the template's state, so the expected starting values are those of that
// state. Property helpers build the dispatch calls, and the tests on malformed calls fill
// DISPPARAMS by hand. A refused call must return its error and leave the property as it was.
struct Implementation {
    const char* name;
    std::function<std::unique_ptr<ole::IComponent>()> create;
};

// GoogleTest finds this function by the parameter's type and prints the name in its messages
// instead of the bytes of the struct.
void PrintTo(const Implementation& implementation, std::ostream* os) {
    *os << implementation.name;
}

class ComponentContract : public ::testing::TestWithParam<Implementation> {
protected:
    // Runs before each test, and a failed ASSERT here keeps the test body from running on a
    // component without state.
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
        // The expected type picks the member of the union. VARIANT_TRUE is -1 and stays -1 when
        // widened, so a result compares directly with the constant.
        return expected == VT_BOOL ? result.boolVal : result.iVal;
    }
    long long readBool(DISPID dispid) { return read(dispid, VT_BOOL); }
    long long readShort(DISPID dispid) { return read(dispid, VT_I2); }

    std::unique_ptr<ole::IComponent> component;
};

TEST_P(ComponentContract, LoadedStateReadsBack) {
    EXPECT_EQ(readBool(kDispidShowAddress), VARIANT_TRUE);
    EXPECT_EQ(readBool(kDispidShowAscii), VARIANT_TRUE);
    EXPECT_EQ(readBool(kDispidModified), VARIANT_FALSE);
    EXPECT_EQ(readShort(kDispidAddressDigits), 8);
    EXPECT_EQ(readShort(kDispidDataDigits), 2);
    EXPECT_EQ(readShort(kDispidColumns), 8);
}

TEST_P(ComponentContract, BoolPropertiesTakeAnyIntegerAndReadBackAsVariantBool) {
    // From the second put on, each put reverses the value before it, so a put that reports S_OK
    // but changes nothing is caught.
    for (const DISPID dispid : {kDispidShowAddress, kDispidShowAscii, kDispidModified}) {
        EXPECT_EQ(putProperty(*component, dispid, boolValue(false)), S_OK);
        EXPECT_EQ(readBool(dispid), VARIANT_FALSE) << dispid;
        EXPECT_EQ(putProperty(*component, dispid, longValue(1)), S_OK); // BOOL TRUE
        // The number 1 must come back as VARIANT_TRUE, which is -1, so the component has to store
        // a truth value and not the number it was given.
        EXPECT_EQ(readBool(dispid), VARIANT_TRUE) << dispid;
        EXPECT_EQ(putProperty(*component, dispid, shortValue(0)), S_OK);
        EXPECT_EQ(readBool(dispid), VARIANT_FALSE) << dispid;
        EXPECT_EQ(putProperty(*component, dispid, boolValue(true)), S_OK);
        EXPECT_EQ(readBool(dispid), VARIANT_TRUE) << dispid;
    }
}

TEST_P(ComponentContract, DataDigitsAcceptsTwoFourEightOnly) {
    // The order ends on 2, which makes the put of 4 after the loop a real change.
    for (const SHORT digits : {4, 8, 2}) {
        EXPECT_EQ(putProperty(*component, kDispidDataDigits, shortValue(digits)), S_OK);
        EXPECT_EQ(readShort(kDispidDataDigits), digits);
    }
    EXPECT_EQ(putProperty(*component, kDispidDataDigits, longValue(4)), S_OK) << "VT_I4 converts";
    for (const LONG bad : {0, 1, 3, 6, 16, -2}) {
        EXPECT_TRUE(FAILED(putProperty(*component, kDispidDataDigits, longValue(bad)))) << bad;
        EXPECT_EQ(readShort(kDispidDataDigits), 4) << "kept after " << bad;
    }
    // 0x10002 has 2 in its low 16 bits. Narrowing it to a SHORT before the check would turn it
    // into an accepted value, so the range must be tested on the full number.
    EXPECT_TRUE(FAILED(putProperty(*component, kDispidDataDigits, longValue(0x10002))));
    EXPECT_EQ(readShort(kDispidDataDigits), 4);
}

TEST_P(ComponentContract, AddressDigitsAcceptsFourAndEight) {
    EXPECT_EQ(putProperty(*component, kDispidAddressDigits, shortValue(4)), S_OK);
    EXPECT_EQ(readShort(kDispidAddressDigits), 4);
    // 2 is valid for the data digits but not here, so the two properties cannot share one check.
    for (const SHORT bad : {0, 2, 6, 16}) {
        EXPECT_TRUE(FAILED(putProperty(*component, kDispidAddressDigits, shortValue(bad)))) << bad;
    }
    EXPECT_EQ(readShort(kDispidAddressDigits), 4);
    EXPECT_EQ(putProperty(*component, kDispidAddressDigits, longValue(8)), S_OK);
    EXPECT_EQ(readShort(kDispidAddressDigits), 8);
}

TEST_P(ComponentContract, ColumnsGivenOrAutomatic) {
    for (const SHORT columns : {1, 16, 100}) {
        EXPECT_EQ(putProperty(*component, kDispidColumns, shortValue(columns)), S_OK);
        EXPECT_EQ(readShort(kDispidColumns), columns);
    }
    // -1 and 101 lie just outside the range of 0 to 100, and 40000 does not fit in a SHORT, where
    // it would become -25536.
    for (const LONG bad : {-1, 101, 40000}) {
        EXPECT_TRUE(FAILED(putProperty(*component, kDispidColumns, longValue(bad)))) << bad;
        EXPECT_EQ(readShort(kDispidColumns), 100) << "kept after " << bad;
    }
    // 0 asks for an automatic count. It is accepted on a put but does not read back, since the
    // getter reports the columns in use.
    EXPECT_EQ(putProperty(*component, kDispidColumns, shortValue(0)), S_OK);
    const long long automatic = readShort(kDispidColumns);
    EXPECT_GE(automatic, 1) << "the count in effect, never 0";
    EXPECT_LE(automatic, 100);
}

TEST_P(ComponentContract, ShowAsciiKeepsItsValueWhileWordsAreShown) {
    // Four digits show words, which have no ASCII column. The property holds what was asked for,
    // not what is on screen, so it stays true here and can still be changed while the column is
    // hidden.
    EXPECT_EQ(putProperty(*component, kDispidDataDigits, shortValue(4)), S_OK);
    EXPECT_EQ(readBool(kDispidShowAscii), VARIANT_TRUE);
    EXPECT_EQ(putProperty(*component, kDispidShowAscii, boolValue(false)), S_OK);
    EXPECT_EQ(readBool(kDispidShowAscii), VARIANT_FALSE);
    EXPECT_EQ(putProperty(*component, kDispidDataDigits, shortValue(2)), S_OK);
    EXPECT_EQ(readBool(kDispidShowAscii), VARIANT_FALSE);
    EXPECT_EQ(putProperty(*component, kDispidDataDigits, shortValue(8)), S_OK);
    // Set while double words are shown; the value must still be there after the return to bytes.
    EXPECT_EQ(putProperty(*component, kDispidShowAscii, boolValue(true)), S_OK);
    EXPECT_EQ(putProperty(*component, kDispidDataDigits, shortValue(2)), S_OK);
    EXPECT_EQ(readBool(kDispidShowAscii), VARIANT_TRUE);
}

TEST_P(ComponentContract, AttachDataByReferenceClearsModified) {
    OwnedBuffer buffer;
    buffer.assign({1, 2, 3});
    // Set first, because the loaded state already has the flag off and the attach would otherwise
    // have nothing to clear.
    EXPECT_EQ(putProperty(*component, kDispidModified, boolValue(true)), S_OK);
    VARIANT result;
    ASSERT_EQ(attachData(*component, &buffer.variant, result), S_OK);
    // The method hands back its status as a VARIANT of type VT_ERROR with the code in scode, apart
    // from the HRESULT of Invoke itself.
    EXPECT_EQ(result.vt, VT_ERROR);
    EXPECT_EQ(result.scode, S_OK);
    EXPECT_EQ(readBool(kDispidModified), VARIANT_FALSE);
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
    // The id exists but names a method, so a property get on it is answered like an unknown
    // member.
    EXPECT_EQ(getProperty(*component, kDispidAttachData, result), DISP_E_MEMBERNOTFOUND);

    VARIANT two[2] = {shortValue(1), shortValue(2)};
    DISPPARAMS twoArgs;
    twoArgs.rgvarg = two;
    twoArgs.cArgs = 2;
    // A property get takes no arguments, so two are too many.
    EXPECT_EQ(component->Invoke(kDispidColumns, DISPATCH_PROPERTYGET, &twoArgs, &result, nullptr),
              DISP_E_BADPARAMCOUNT);
    // Marks the value argument as a property put requires, which leaves the count of two as the
    // one thing wrong with the call.
    DISPID named = DISPID_PROPERTYPUT;
    twoArgs.rgdispidNamedArgs = &named;
    twoArgs.cNamedArgs = 1;
    EXPECT_EQ(component->Invoke(kDispidColumns, DISPATCH_PROPERTYPUT, &twoArgs, nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
    DISPPARAMS none;
    EXPECT_EQ(component->Invoke(kDispidColumns, DISPATCH_PROPERTYPUT, &none, nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
    // The reverse case: the count is right, but the argument is not named DISPID_PROPERTYPUT, so
    // the put has no value to find.
    DISPPARAMS unnamed;
    VARIANT one = shortValue(4);
    unnamed.rgvarg = &one;
    unnamed.cArgs = 1;
    EXPECT_EQ(component->Invoke(kDispidColumns, DISPATCH_PROPERTYPUT, &unnamed, nullptr, nullptr),
              DISP_E_PARAMNOTFOUND);
    // The attach method takes two arguments, so the same single one fails here by its count.
    EXPECT_EQ(component->Invoke(kDispidAttachData, DISPATCH_METHOD, &unnamed, &result, nullptr),
              DISP_E_BADPARAMCOUNT);

    VARIANT text;
    text.vt = VT_BSTR;
    text.bstrVal = nullptr;
    // A string is refused by its type; the properties convert integers and bools but not text.
    EXPECT_EQ(putProperty(*component, kDispidShowAscii, text), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(putProperty(*component, kDispidColumns, text), DISP_E_TYPEMISMATCH);
    // Still the count from the loaded state, after all the refused puts above.
    EXPECT_EQ(readShort(kDispidColumns), 8) << "nothing changed";

    // The count is right this time, but neither argument is a reference to a VARIANT, so the type
    // check has to refuse the call.
    VARIANT notByReference[2] = {longValue(0), shortValue(1)};
    DISPPARAMS badAttach;
    badAttach.rgvarg = notByReference;
    badAttach.cArgs = 2;
    EXPECT_EQ(component->Invoke(kDispidAttachData, DISPATCH_METHOD, &badAttach, &result, nullptr),
              DISP_E_TYPEMISMATCH);
    // Passed by reference as required, but it holds a VT_I4, which is neither an array of bytes
    // nor VT_EMPTY.
    VARIANT wrongContent = longValue(5);
    EXPECT_EQ(attachData(*component, &wrongContent, result), DISP_E_TYPEMISMATCH);
}

// A further implementation joins the contract by being added to this list. The last lambda makes
// its name part of the test's name, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Implementations, ComponentContract,
    ::testing::Values(Implementation{"Grid", [] { return std::make_unique<GridComponent>(); }},
                      Implementation{
                          "Recording",
                          [] { return std::make_unique<testsupport::RecordingComponent>(); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bytegrid
