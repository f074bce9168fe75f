// Numbers in file bytes: the order that every file format of the game keeps, pinned with
// literal bytes, since the writers and the readers of the game and its tests all share it.
#include "platform/bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace brazzel {
namespace {

TEST(Bytes, ReadLeastOrMostSignificantFirst) {
    const std::string b("\x01\x82\x03\xF4\x05", 5);
    struct Case {
        size_t at;
        int count;
        uint32_t le, be;
    };
    for (const Case& c :
         {Case{0, 1, 0x01, 0x01}, Case{0, 2, 0x8201, 0x0182}, Case{1, 2, 0x0382, 0x8203},
          Case{0, 4, 0xF4038201, 0x018203F4}, Case{1, 4, 0x05F40382, 0x8203F405}}) {
        EXPECT_EQ(readLE(b, c.at, c.count), c.le) << c.at << " " << c.count;
        EXPECT_EQ(readBE(b, c.at, c.count), c.be) << c.at << " " << c.count;
    }
    const std::vector<uint8_t> v = {0x01, 0x82, 0x03, 0xF4};
    EXPECT_EQ(readLE(v, 0, 4), 0xF4038201u);
    EXPECT_EQ(readLE(v.data(), 1, 2), 0x0382u);
}

TEST(Bytes, SignedReadsExtendTheTopBit) {
    const std::string b("\xFE\xFF\xFF\xFF\x34\x12", 6);
    EXPECT_EQ(readInt16LE(b, 0), -2);
    EXPECT_EQ(readInt32LE(b, 0), -2);
    EXPECT_EQ(readInt16LE(b, 4), 0x1234);
    EXPECT_EQ(readInt32LE(b, 2), 0x1234FFFF);
}

TEST(Bytes, WritesOverwriteAndAppendLeastSignificantFirst) {
    std::string b(6, '.');
    writeLE(b, 1, 0x11223344u, 4);
    EXPECT_EQ(b, std::string(".\x44\x33\x22\x11.", 6));
    writeLE(b, 0, static_cast<uint32_t>(-2), 2);  // only the low bytes, nothing beyond
    EXPECT_EQ(b, std::string("\xFE\xFF\x33\x22\x11.", 6));
    appendLE(b, 0xABCD, 2);
    EXPECT_EQ(b, std::string("\xFE\xFF\x33\x22\x11.\xCD\xAB", 8));
    std::vector<uint8_t> v;
    appendLE(v, 0x00A0B0C0u, 3);
    EXPECT_EQ(v, (std::vector<uint8_t>{0xC0, 0xB0, 0xA0}));
}

TEST(Bytes, WritesMostSignificantFirstAsColoursBecomeRedGreenBlue) {
    std::vector<uint8_t> rgb(4, 0);
    writeBE(rgb, 1, 0x00AA55FFu, 3);
    EXPECT_EQ(rgb, (std::vector<uint8_t>{0, 0xAA, 0x55, 0xFF}));
    std::string b;
    appendBE(b, 0x1234, 2);
    appendBE(b, 0xABCDEF, 3);
    EXPECT_EQ(b, std::string("\x12\x34\xAB\xCD\xEF", 5));
}

}  // namespace
}  // namespace brazzel
