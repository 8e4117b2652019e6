#pragma once

// What the tests observe of the codec objects; not installed.

#include "charset/charrw.h"

namespace wrenfold::charset_testing {

// Called by every codec object's destructor, before its stream and name are
// released; null restores nothing-called. Tests only.
using DestroyObserver = void (*)(const TCharRWBase& object);
void SetDestroyObserver(DestroyObserver observer);

}  // namespace wrenfold::charset_testing
