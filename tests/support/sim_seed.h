// Prepared storage for simulated writers: a parameter file, a setting image with a chosen
// range, a pattern image, and the seed of a writer ready for device commands. Header-only, so
// that the simulator tests and the library tests share it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/seed.h"

namespace qeltest::simseed {

using Bytes = std::vector<uint8_t>;

// A parameter file: its number at bytes 6..9 and its name at 16.
inline Bytes MakePrm(std::array<uint8_t, 4> number, const std::string& name) {
    Bytes prm(16384, 0);
    prm[0] = 6;
    std::copy(number.begin(), number.end(), prm.begin() + 6);
    std::copy(name.begin(), name.end(), prm.begin() + 16);
    return prm;
}

struct SettingRecipe {
    uint32_t start = 0;
    uint32_t end = 0x0FFF;
    std::array<uint8_t, 4> prm{0x11, 0x22, 0x33, 0x44};
    std::string name = "SET-A";
    std::string prmName = "PRM-A";
    uint8_t family = 1;
    uint8_t signatureCode = 0;  // byte 82: 3 selects the 27-byte signature
    uint8_t commandOptions = 0;
    uint8_t securityByte = 0xFF;
};

inline Bytes MakeSetting(const SettingRecipe& recipe) {
    Bytes set(16384, 0);
    set[0] = 2;
    std::copy(recipe.prm.begin(), recipe.prm.end(), set.begin() + 6);
    std::copy(recipe.prmName.begin(), recipe.prmName.end(), set.begin() + 16);
    std::copy(recipe.name.begin(), recipe.name.end(), set.begin() + 48);
    set[80] = recipe.family;
    set[82] = recipe.signatureCode;
    set[99] = recipe.commandOptions;
    set[100] = recipe.securityByte;
    for (int i = 0; i < 32; ++i) set[160 + i] = uint8_t(0xA0 + i);  // device identification
    for (int i = 0; i < 4; ++i) {
        set[208 + i] = uint8_t(recipe.start >> (8 * i));
        set[212 + i] = uint8_t(recipe.end >> (8 * i));
    }
    return set;
}

// An image whose byte at address a is (a * 7 + 3) & 0xFF, `size` bytes long.
inline Bytes PatternImage(size_t size) {
    Bytes image(size);
    for (size_t a = 0; a < size; ++a) image[a] = uint8_t(a * 7 + 3);
    return image;
}

// A writer with one setting in slot 1 (the default), its parameter file and a pattern image.
inline sim::Seed ReadyWriterSeed(const SettingRecipe& recipe = {}) {
    sim::Seed seed;
    seed.parameterFiles.push_back(MakePrm(recipe.prm, recipe.prmName));
    seed.settings[1] = MakeSetting(recipe);
    seed.defaultSlot = 1;
    seed.images[1] =
        sim::MakeStoredImage("app.hex", PatternImage(recipe.end + 1), recipe.end, "20240102030405");
    return seed;
}

}  // namespace qeltest::simseed
