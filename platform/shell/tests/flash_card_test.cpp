// Storage-card enumeration: one entry per card of the device, extra entries
// from the test switch first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handset/handset.h"
#include "handset/test/device.h"
#include "handset/test/shell.h"

namespace {

// Walks the storage-card search as a caller would, from the first call through the next ones to
// the close, and compares the names found with an ordered list. Each case first puts the card in
// or out and sets the extra entries, and teardown empties those again so they cannot reach the
// next case.
struct CardCase {
    const char *name;
    bool cardIn;
    std::vector<std::u16string> extras;
    std::vector<std::u16string> expected;
};

class FlashCards : public ::testing::TestWithParam<CardCase> {
protected:
    void TearDown() override { handset::test::SetExtraFlashCards({}); }
    handset::test::TemporaryDevice device_;
};

TEST_P(FlashCards, ListsEachCardOnce)
{
    const CardCase &c = GetParam();
    // SetCard may answer false, which is accepted as long as the device already reports the wanted
    // state.
    ASSERT_TRUE(handset::test::SetCard(c.cardIn) || handset::device::CardInserted() == c.cardIn);
    handset::test::SetExtraFlashCards(c.extras);

    std::vector<std::u16string> found;
    WIN32_FIND_DATAW data;
    // Cleared so that the error code checked later must have been set by the search.
    SetLastError(0);
    HANDLE search = FindFirstFlashCard(&data);
    if (search == INVALID_HANDLE_VALUE) {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    } else {
        // The first call has already filled data, so the entry is recorded before the next one is
        // asked for.
        do {
            found.emplace_back(data.cFileName);
            EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY);
        } while (FindNextFlashCard(search, &data));
        // Checked before FindClose, which could replace the last error.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(search));
    }
    EXPECT_EQ(found, c.expected);
}

// "mainStoreFirst" has one extra and a card, giving My Documents and then Storage Card; "noCard"
// has neither, so its search fails at the first call.
INSTANTIATE_TEST_SUITE_P(
    Devices, FlashCards,
    ::testing::Values(CardCase{"card", true, {}, {u"Storage Card"}}, CardCase{"noCard", false, {}, {}},
                      CardCase{"mainStoreFirst", true, {u"My Documents"}, {u"My Documents", u"Storage Card"}},
                      CardCase{"mainStoreOnly", false, {u"My Documents"}, {u"My Documents"}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
