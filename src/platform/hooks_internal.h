#pragma once

#include "platform/test_hooks.h"

namespace wrenfold::platform::detail {

// Null unless a test installed a stand-in.
extern testing::LeadBytePredicate LeadByteOverride;
extern testing::HelpViewer HelpViewerOverride;

}  // namespace wrenfold::platform::detail
