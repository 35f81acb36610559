// The set-ups the committed setting files are built from, one definition for the sample
// generator and the tests (the static library qelsamplesetups).
#pragma once

#include "setup/setup_record.h"

namespace samples {

// samples/family1.set (gang writer) and samples/family1-single.set (single writer).
qel::setup::SetupRecord Family1Setup();
qel::setup::SetupRecord Family1SingleSetup();
// samples/family2.set and samples/family3.set (gang writer).
qel::setup::SetupRecord Family2Setup();
qel::setup::SetupRecord Family3Setup();

}  // namespace samples
