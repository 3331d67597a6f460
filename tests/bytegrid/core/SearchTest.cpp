// Find and Go To: the texts they read, the byte search over chunk edges, and what the session
// selects and refuses.
#include "bytegrid/core/ByteSearch.h"
#include "bytegrid/core/EditSession.h"
#include "bytegrid/core/SearchSession.h"
#include "bytegrid/core/SearchText.h"

#include "bytegrid/GridTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace bytegrid {
namespace {

// Checks searching from the typed text to the resulting selection. parseSearchText and
// parseOffsetText turn text into bytes or an offset, or into an error that is shown to the user;
// findBytes and findBytesBefore look for a pattern in a Document; SearchSession runs such searches
// from the cursor of an EditSession, which holds the selection and the message. The expected
// messages are compared word for word, so a change of wording has to be made here too. In the
// session tests the steps build on each other, since each search starts from where the last one
// left the cursor or selection.
std::string repeated(std::string_view text, std::size_t times) {
    std::string all;
    for (std::size_t i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

// Repeats the whole unit, not each byte in turn: {C3, A9} twice gives C3 A9 C3 A9.
std::vector<std::byte> repeatedBytes(std::initializer_list<unsigned char> unit, std::size_t times) {
    std::vector<std::byte> all;
    for (std::size_t i = 0; i < times; ++i) {
        for (const unsigned char b : unit) {
            all.push_back(static_cast<std::byte>(b));
        }
    }
    return all;
}

TEST(SearchText, FindTakesHexPairsOrQuotedTextAndARefusalNamesItsField) {
    struct Case {
        SearchField field;
        std::string text;
        // An empty vector is not the same as nothing here: it means the text was accepted and
        // stands for no bytes, as for an empty replacement.
        std::optional<std::vector<std::byte>> bytes; // nothing: refused
        std::string error = "";
    };
    constexpr SearchField F = SearchField::Find;
    constexpr SearchField R = SearchField::Replacement;
    const std::string longest(kLongestSearchText, 'A');
    // The quotes count towards the limit, so the longest quoted text has kLongestSearchText - 2
    // characters between them. With the two-byte character C3 A9 the result has twice as many
    // bytes, yet the text is still accepted. A refused text is quoted in the message up to 40
    // characters, then dots.
    const std::vector<Case> cases = {
        {F, "4D 5A", bytesOf({0x4D, 0x5A})},
        {F, " 4d5a90 ", bytesOf({0x4D, 0x5A, 0x90})},
        {F, "\"PE\"", bytesOf({'P', 'E'})},
        {F, "\" a \"", bytesOf({' ', 'a', ' '})},
        {F, "", std::nullopt, "Find: there is nothing to find"},
        {F, "4D5", std::nullopt, "Find: \"4D5\" has an odd number of hex digits"},
        {F, "PE", std::nullopt,
         "Find: \"PE\" is not hex bytes like 4D 5A; put text in double quotes"},
        {F, "\"PE", std::nullopt,
         "Find: the text has no closing double quote: put it between two, like \"PE\""},
        {F, "\"", std::nullopt,
         "Find: the text has no closing double quote: put it between two, like \"PE\""},
        {F, "\"\"", std::nullopt, "Find: there is nothing between the double quotes"},
        {R, "\"abc", std::nullopt,
         "Replace with: the text has no closing double quote: put it between two, like \"PE\""},
        {R, "4D5", std::nullopt, "Replace with: \"4D5\" has an odd number of hex digits"},
        {F, std::string(50, 'G'), std::nullopt,
         "Find: \"" + std::string(40, 'G') +
             "...\" is not hex bytes like 4D 5A; put text in double quotes"},
        // An empty replacement removes the matches, however it is written.
        {R, "", std::vector<std::byte>{}},
        {R, "\"\"", std::vector<std::byte>{}},
        // The longest text is taken; one more character, or what a field cut a long paste to, is
        // refused as too long rather than read for its digits. Characters, not UTF-8 bytes.
        {F, "\"" + std::string(kLongestSearchText - 2, 'a') + "\"",
         std::vector<std::byte>(kLongestSearchText - 2, std::byte{'a'})},
        {F, "\"" + repeated("\xC3\xA9", kLongestSearchText - 2) + "\"",
         repeatedBytes({0xC3, 0xA9}, kLongestSearchText - 2)},
        {F, longest + "A", std::nullopt,
         "Find: the text is too long: at most 32767 characters are taken"},
        {R, std::string(static_cast<std::size_t>(kSearchFieldUnits), '0'), std::nullopt,
         "Replace with: the text is too long: at most 32767 characters are taken"},
    };
    for (const Case& c : cases) {
        // Some texts have tens of thousands of characters, so a failure names only the first 20
        // bytes.
        const std::string shown = c.text.substr(0, 20);
        const bytegrid::Expected<std::vector<std::byte>> got = parseSearchText(c.text, c.field);
        if (!c.bytes) {
            // Asserted, not expected, because error() is read next and belongs to a refused
            // result.
            ASSERT_FALSE(got) << shown;
            EXPECT_EQ(got.error().message, c.error) << shown;
        } else {
            ASSERT_TRUE(got) << shown << ": " << got.error().message;
            EXPECT_EQ(*got, *c.bytes) << shown;
        }
    }
    EXPECT_EQ(describeBytes(bytesOf({0x4D, 0x0A})), "4D 0A");
    // Eight bytes are written out and a ninth turns into dots, which keeps the "not found" message
    // short for long patterns.
    EXPECT_EQ(describeBytes(std::vector<std::byte>(9, std::byte{1})),
              "01 01 01 01 01 01 01 01 ...");
}

TEST(SearchText, OffsetsInHexDecimalOrFromTheCursor) {
    struct Case {
        const char* text;
        std::uint64_t expected; // with the cursor at 0x100
        bool valid = true;
    };
    // Digits are hex unless # precedes them, and a sign counts from the cursor: -#16 is 0x100 - 16
    // = 0xF0. Results must stay within 0 and UINT64_MAX: -100 just reaches 0 and -101 would fall
    // below it, while +ffffffffffffffff from 0x100 and the 17-digit number would overflow. All of
    // these are refused, not wrapped.
    const std::vector<Case> cases = {
        {"1F0", 0x1F0},
        {"0x1f0", 0x1F0},
        {"#496", 496},
        {"+10", 0x110},
        {"-#16", 0xF0},
        {"  ffffffffffffffff ", UINT64_MAX},
        {"-100", 0},
        {"-101", 0, false},
        {"10000000000000000", 0, false},
        {"+ffffffffffffffff", 0, false},
        {"#12a", 0, false},
        {"0x", 0, false},
        {"", 0, false},
    };
    for (const Case& c : cases) {
        const bytegrid::Expected<std::uint64_t> got = parseOffsetText(c.text, 0x100);
        EXPECT_EQ(got.hasValue(), c.valid) << c.text;
        // The value is read only when there is one and the case expects one; a wrong acceptance or
        // refusal has already been reported by the line above.
        if (got && c.valid) {
            EXPECT_EQ(*got, c.expected) << c.text;
        }
    }
    EXPECT_EQ(parseOffsetText("xyz", 0).error().message,
              "\"xyz\" is not an offset: give it in hex like 1F0, or in decimal like #496");
}

TEST(ByteSearch, FindsMatchesAcrossTheEdgesOfItsChunks) {
    constexpr std::uint64_t kChunk = std::uint64_t{1} << 20;
    OwnedBuffer buffer;
    // All zero, so that no byte of the pattern occurs except where put() writes it.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(3 * kChunk), 0);
    // Writes three bytes, so the offset may be at most the buffer length minus 3.
    const auto put = [&](std::uint64_t at) {
        bytes[at] = 0xDE;
        bytes[at + 1] = 0xAD;
        bytes[at + 2] = 0xBE;
    };
    put(kChunk - 1);     // across the first edge
    put(3 * kChunk - 3); // the last bytes
    buffer.assign(bytes);
    Document document;
    document.attach(&buffer.variant);
    const std::vector<std::byte> pattern = bytesOf({0xDE, 0xAD, 0xBE});

    EXPECT_EQ(findBytes(document, pattern, 0), kChunk - 1);
    // The start is inclusive: a search from the match's own offset finds it, and one from the next
    // byte goes on to the later match.
    EXPECT_EQ(findBytes(document, pattern, kChunk - 1), kChunk - 1);
    EXPECT_EQ(findBytes(document, pattern, kChunk), 3 * kChunk - 3);
    // Only two bytes remain from here, too few for a pattern of three.
    EXPECT_EQ(findBytes(document, pattern, 3 * kChunk - 2), std::nullopt);
    // Both places hold the first three bytes of this pattern but not the fourth. At the second one
    // the buffer ends there, so the comparison must not run on past it.
    EXPECT_EQ(findBytes(document, bytesOf({0xDE, 0xAD, 0xBE, 0xEF}), 0), std::nullopt);
    EXPECT_EQ(findBytes(document, {}, 0), std::nullopt);
    // A start far past the end finds nothing; start plus pattern length would wrap round in 64
    // bits if it were added without care.
    EXPECT_EQ(findBytes(document, pattern, UINT64_MAX), std::nullopt);

    EXPECT_EQ(findBytesBefore(document, pattern, UINT64_MAX), 3 * kChunk - 3) << "from the end";
    EXPECT_EQ(findBytesBefore(document, pattern, 3 * kChunk - 3), kChunk - 1)
        << "across the first edge, found backwards";
    // The bound applies to where a match starts, not where it ends: this one starts at kChunk - 1
    // and is found although its last two bytes lie at kChunk and beyond.
    EXPECT_EQ(findBytesBefore(document, pattern, kChunk), kChunk - 1);
    EXPECT_EQ(findBytesBefore(document, pattern, kChunk - 1), std::nullopt);
    EXPECT_EQ(findBytesBefore(document, pattern, 0), std::nullopt);
    EXPECT_EQ(findBytesBefore(document, {}, UINT64_MAX), std::nullopt);

    // Bounded: matches that start before until, or at from and later.
    EXPECT_EQ(findBytes(document, pattern, 0, kChunk - 1), std::nullopt) << "starts at until";
    EXPECT_EQ(findBytes(document, pattern, 0, kChunk), kChunk - 1);
    EXPECT_EQ(findBytes(document, pattern, kChunk, 3 * kChunk - 3), std::nullopt);
    // The last argument is the lowest start allowed. The match at kChunk - 1 lies just below it
    // and is out of reach, so only the later one can be returned.
    EXPECT_EQ(findBytesBefore(document, pattern, UINT64_MAX, kChunk), 3 * kChunk - 3);
    EXPECT_EQ(findBytesBefore(document, pattern, 3 * kChunk - 3, kChunk), std::nullopt);
    EXPECT_EQ(findBytesBefore(document, pattern, 3 * kChunk - 3, kChunk - 1), kChunk - 1)
        << "starts at from";
}

// Uses forward search as the measure for backward search: for each bound, the backward result must
// be the last offset below it at which a forward match starts.
TEST(ByteSearch, BackwardsAgreesWithTheLastForwardMatch) {
    OwnedBuffer buffer;
    buffer.assign({1, 2, 1, 2, 1, 3, 1, 2});
    Document document;
    document.attach(&buffer.variant);
    // The set includes patterns whose matches overlap: {1, 2, 1} starts at 0 and at 2, so the
    // answer is 2 for a bound of 3 and 0 for a bound of 2. {4} does not occur at all.
    const std::vector<std::vector<std::byte>> patterns = {bytesOf({1, 2}),    bytesOf({2, 1}),
                                                          bytesOf({1}),       bytesOf({1, 2, 1}),
                                                          bytesOf({3, 1, 2}), bytesOf({4})};
    for (const std::vector<std::byte>& pattern : patterns) {
        // The buffer has 8 bytes, so 9 also tries a bound past its end.
        for (std::uint64_t before = 0; before <= 9; ++before) {
            std::optional<std::uint64_t> last;
            for (std::uint64_t at = 0; at < before; ++at) {
                // A forward search returns its own start only if a match begins right there, which
                // makes this a test of a single offset.
                if (findBytes(document, pattern, at) == at) {
                    last = at;
                }
            }
            EXPECT_EQ(findBytesBefore(document, pattern, before), last)
                << describeBytes(pattern) << " before " << before;
        }
    }
}

// Members are built in the order they are declared, so document and layout must stay above the
// session that receives them, and the session above the search that refers to it. The session is
// built while the document is still unattached; SetUp attaches the buffer and then calls sync().
class SessionSearch : public ::testing::Test {
protected:
    void SetUp() override {
        layout->setRequestedColumns(8);
        buffer.assign({0xAA, 0x01, 0x02, 0xAA, 0x01, 0x02, 0xFF});
        document->attach(&buffer.variant);
        session.sync();
    }
    OwnedBuffer buffer;
    std::shared_ptr<Document> document = std::make_shared<Document>();
    std::shared_ptr<Layout> layout = std::make_shared<Layout>();
    EditSession session{document, layout};
    SearchSession search{session};
};

TEST_F(SessionSearch, FindSelectsEachMatchInTurnAndStartsAgainAtTheEnd) {
    const std::vector<std::byte> pattern = bytesOf({0xAA, 0x01});
    // The pattern lies at 0 and 3. The first search takes the match under the cursor, the second
    // moves on to 3, and the third finds nothing behind it and goes round to 0, which the message
    // tells.
    ASSERT_TRUE(search.find(pattern));
    EXPECT_EQ(session.selection(), (ByteRange{0, 2})) << "a match at the cursor counts";
    EXPECT_EQ(session.message(), "");
    ASSERT_TRUE(search.find(pattern));
    EXPECT_EQ(session.selection(), (ByteRange{3, 5}));
    ASSERT_TRUE(search.find(pattern));
    EXPECT_EQ(session.selection(), (ByteRange{0, 2}));
    EXPECT_EQ(session.message(), "found from the start again");

    ASSERT_TRUE(search.findPrevious(pattern));
    EXPECT_EQ(session.selection(), (ByteRange{3, 5})) << "backwards from the start: the last";
    EXPECT_EQ(session.message(), "found from the end again");
    // From 3 the earlier match at 0 is reached without going round, so the message of the previous
    // search has to be gone.
    ASSERT_TRUE(search.findPrevious(pattern));
    EXPECT_EQ(session.selection(), (ByteRange{0, 2}));
    EXPECT_EQ(session.message(), "");

    // Moving without extending drops the selection, so the check below can show that the failed
    // search did not select anything.
    session.move(Motion::End, false);
    EXPECT_FALSE(search.find(bytesOf({0x02, 0x03})));
    EXPECT_EQ(session.message(), "not found: 02 03");
    EXPECT_EQ(session.selection(), std::nullopt) << "nothing changed";
    EXPECT_FALSE(document->isModified());
}

// With 4 MiB of data and one match near the start, the two directions each have to go round to
// reach it. The progress callback receives a running count of bytes read, and returning false from
// it stops the search.
TEST(SessionSearchProgress, AStoppedSearchChangesNothingAndGoingRoundReadsOnlyTheRest) {
    constexpr std::uint64_t kLength = 4 * (std::uint64_t{1} << 20);
    OwnedBuffer buffer;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(kLength), 0);
    bytes[10] = 0x55;
    buffer.assign(bytes);
    auto document = std::make_shared<Document>();
    document->attach(&buffer.variant);
    EditSession session{document, std::make_shared<Layout>()};
    SearchSession search{session};
    session.sync();
    const std::vector<std::byte> pattern = bytesOf({0x55});

    session.goTo(kLength / 2);
    // The callback refuses at its first call. The search then reports that it was stopped, not
    // that nothing was found, and leaves cursor and selection alone.
    EXPECT_FALSE(search.find(pattern, [](std::uint64_t) { return false; }));
    EXPECT_EQ(session.message(), "the search was stopped");
    EXPECT_EQ(session.cursor().offset, kLength / 2);
    EXPECT_EQ(session.selection(), std::nullopt);

    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "backwards" : "forwards");
        // The match is at 10: backwards from 5 and forwards from the middle both miss it on the
        // way to the edge and must continue from the other end.
        session.goTo(backwards ? 5 : kLength / 2); // the match lies the other way round
        std::uint64_t heard = 0;
        const SearchProgress progress = [&](std::uint64_t read) {
            // The count must go on rising when the search goes round, not start again for the
            // second part.
            EXPECT_GE(read, heard);
            heard = read;
            return true;
        };
        ASSERT_TRUE(backwards ? search.findPrevious(pattern, progress)
                              : search.find(pattern, progress));
        EXPECT_EQ(session.selection(), (ByteRange{10, 11}));
        EXPECT_EQ(session.message(),
                  backwards ? "found from the end again" : "found from the start again");
        EXPECT_LE(heard, kLength);

        // The callback keeps its count here by reference, and a new search counts from zero;
        // without the reset the check that the count never falls would fail.
        heard = 0;
        session.goTo(kLength / 2);
        const std::vector<std::byte> absent = bytesOf({0x66});
        EXPECT_FALSE(backwards ? search.findPrevious(absent, progress)
                               : search.find(absent, progress));
        // An absent pattern forces both parts to be read. Their sum may not exceed the buffer
        // length, so the second part must end about where the first began.
        EXPECT_EQ(session.message(), "not found: 66");
        EXPECT_LE(heard, kLength) << "no byte is searched twice";
        EXPECT_GE(heard, kLength / 2);
    }
}

TEST_F(SessionSearch, GoToPlacesTheCursorUpToTheEnd) {
    ASSERT_TRUE(session.goTo(4));
    EXPECT_EQ(session.cursor().offset, 4u);
    // The buffer holds 7 bytes, offsets 0 to 6; 7 is allowed as the place behind the last byte,
    // and 8 is refused with the cursor left at 7.
    ASSERT_TRUE(session.goTo(7)) << "the append place";
    EXPECT_EQ(session.cursor().offset, 7u);
    EXPECT_FALSE(session.goTo(8));
    EXPECT_EQ(session.message(), "offset 8 is past the end of the buffer (7)");
    EXPECT_EQ(session.cursor().offset, 7u);
}

} // namespace
} // namespace bytegrid
