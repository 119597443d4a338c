// What a piece of code writes to one of this process's standard
// descriptors, caught in a file of the test's own.
#ifndef LOCALIP_TESTS_CAPTURE_H
#define LOCALIP_TESTS_CAPTURE_H

#include <functional>
#include <string>

// Runs run with descriptor sent to a new file, or with read_only, to one
// that takes no writes; gives what was written there.
std::string Capture(int descriptor, const std::function<void()>& run,
                    bool read_only = false);

#endif
