#include "tests/support/libraries.h"

#include <cstdio>
#include <cstdlib>

// The start and stop functions are referenced weakly: a test binary that does not link a library
// sees a null address and skips it.

namespace testsupport {

void startLibraries()
{
}

void stopLibraries()
{
}

}  // namespace testsupport
