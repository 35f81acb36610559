// Compile-time variant of the library: the gang writer (eight sockets) or the single writer.
// The build defines QEL_VARIANT_GANG or QEL_VARIANT_SINGLE for each of the two targets.
#pragma once

#include <cstdint>
#include <string_view>

namespace qel {

enum class Variant { Gang, Single };

#if defined(QEL_VARIANT_GANG) == defined(QEL_VARIANT_SINGLE)
#error "define exactly one of QEL_VARIANT_GANG and QEL_VARIANT_SINGLE"
#endif

#if defined(QEL_VARIANT_GANG)
inline constexpr Variant kVariant = Variant::Gang;
#else
inline constexpr Variant kVariant = Variant::Single;
#endif

inline constexpr bool kGang = kVariant == Variant::Gang;

struct VariantTraits {
    uint32_t socketCount;
    int interfaceVersion;
    std::string_view writerDescription;  // USB description text of the writer
    bool descriptionIsPrefix;            // single: any description that starts with it
    std::string_view productName;
    uint32_t lastThreadMessage;  // highest request the worker acts on
    uint32_t lastQueueMessage;   // highest message the idle worker takes from its queue
};

inline constexpr VariantTraits kGangTraits{8, 115, "Application Kestrin-01", false, "Kestrin",
                                           1171, 1172};
inline constexpr VariantTraits kSingleTraits{1, 140, "Application Dovelin-01", true, "Dovelin",
                                             1169, 1170};
inline constexpr const VariantTraits& kTraits = kGang ? kGangTraits : kSingleTraits;

}  // namespace qel
