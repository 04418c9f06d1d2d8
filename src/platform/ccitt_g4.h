#pragma once

#include <cstdint>
#include <vector>

#include "platform/bitmap.h"

namespace gradbin {

// The picture's pixels as one CCITT Group 4 (T.6) stream, black runs for
// black pixels as a fax machine codes them, for formats that embed G4 data
// (PDF's CCITTFaxDecode with /K -1 and /BlackIs1 false). The picture must be
// black and white (isBlackWhiteIndexed1). Throws Error(CannotEncode, "G4")
// when the encoder fails.
std::vector<std::uint8_t> ccittG4Data(const Bitmap& blackWhite);

}  // namespace gradbin
