// Start and stop of the libraries a test binary links. The libraries do no work when they are
// loaded; the program's main and the test mains start and stop them explicitly.
#pragma once

namespace testsupport {

void startLibraries();
void restoreOdbcEnvironment();
void stopLibraries();

}  // namespace testsupport
