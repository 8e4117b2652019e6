#include "platform/hooks_internal.h"

namespace wrenfold::platform {

namespace detail {
testing::LeadBytePredicate LeadByteOverride = nullptr;
testing::HelpViewer HelpViewerOverride = nullptr;
}  // namespace detail

namespace testing {
void SetLeadBytePredicate(LeadBytePredicate predicate) { detail::LeadByteOverride = predicate; }
void SetHelpViewer(HelpViewer viewer) { detail::HelpViewerOverride = viewer; }
}  // namespace testing

}  // namespace wrenfold::platform
