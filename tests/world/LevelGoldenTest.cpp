// Every player gets the same levels: each generated level, as --dump-level prints it, hashed and
// compared with the hash it had when this table was made. A change to the generator, the random
// generator or the dump format that alters any level fails here.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "world/LevelDump.h"

namespace {

constexpr std::array<int, 20> kLevels{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 30, 50, 100};

// Per difficulty 0-3, the FNV-1a hash of each level's JSON line, in the order of kLevels.
constexpr std::array<std::array<std::uint64_t, kLevels.size()>, 4> kHashes{{
    {{  // difficulty 0
        0x0fbde0bf875da5de, 0x33e97f341c11c0ee, 0x53fe649d109e69d8, 0xfc1c9a883a80dd39,
        0x720c989c0a9e879d, 0x67aed54ff2f60025, 0xfcb88ac340b439fe, 0x0cbfa42baf09cda3,
        0x12116d0346327eff, 0xa6b2b6c3609f04f7, 0xe77ff783b22705d9, 0x2fc906310cebd68f,
        0x55aa3db4dcbc75a3, 0xd42a0cb2c25e5b0f, 0x62b49218457487c5, 0xedcf90305afe7a5e,
        0xdaa3c899c3a63135, 0xfc75800f367d2b4e, 0x711c0a8b917d2926, 0x735a6c812a87a4c1
    }},
    {{  // difficulty 1
        0x63cab4d3ac897a15, 0x4f9945d9ae7f6113, 0x6dc57d51de9c3ffb, 0xd79edee541b1ab08,
        0xbc2ab9928f9b1ba9, 0x5a100f7eedf2fb10, 0x14d18b282d2ca3a6, 0x825295ad0469b3f4,
        0xb0cbbe34d723d616, 0xf1bd8a78572c1963, 0x9f537710b3f4cf1b, 0x74f1b5092383d713,
        0x7bda0e4924e41895, 0x7e9c2b6d282f50da, 0x9857c3df882a365e, 0x2b6a415f13c9b16e,
        0x2eca733cd2420206, 0xad8f0a40e6dc2a46, 0x3e748de1247776fc, 0x48ccb8910575f6a1
    }},
    {{  // difficulty 2
        0x62b27bf9d9c89035, 0x3c2949de3dfe4df6, 0x88b957670a35c18e, 0xba8faa85c75ff8a0,
        0x987904275c7c7986, 0x6581912df9b31e40, 0xb77b69ebc1769e72, 0xe5f3d1d063141a78,
        0xfc679a2f5323c507, 0x44d9c4b3798881af, 0x51582bbe846d02fa, 0x970f8ba9234b15a2,
        0x7394fbeb33f088ca, 0x4b3b3cc5e4a07686, 0x6e372eee3c9978f4, 0x2a81868b23796f38,
        0xf38a28b8ad40f5b7, 0x55c0ddb53ff91a01, 0x0e6bd4c3f961be3e, 0xa5ba2a3a4fbf31c5
    }},
    {{  // difficulty 3
        0x711a5a76574c1c9b, 0x3256cbe21f397285, 0x69939caed00895f0, 0xa380967465121d8f,
        0xee47f2dea82a2b4e, 0x14f302d85f6a1c40, 0xb2bc8b329e6f7292, 0x9beffe5a5f869329,
        0x6cac760c81b5cb4d, 0x2dd9ecf0620861d8, 0x3437d9b7c11b8db5, 0xf21a4a2e79ded1b1,
        0xcda435877bb8b6d0, 0x5e1008bdcd2c4b36, 0xd39f1a9f9d2a6c9a, 0x726424f9b3f3ac55,
        0xafaea1b42f1c239e, 0xfcd1b2c021ac04d1, 0x04dc0f059bdb0718, 0x7a342ad03be1d47e
    }},
}};

std::uint64_t Fnv1a(const std::string& text) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3u;
    return hash;
}

}  // namespace

TEST(LevelGoldenTest, EveryLevelIsGeneratedAsBefore) {
    for (int difficulty = 0; difficulty < 4; ++difficulty)
        for (size_t i = 0; i < kLevels.size(); ++i)
            EXPECT_EQ(Fnv1a(yorv::LevelJson(difficulty, kLevels[i])), kHashes[difficulty][i])
                << "difficulty " << difficulty << ", level " << kLevels[i];
}
