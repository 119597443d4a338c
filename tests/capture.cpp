#include "capture.h"

#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "descriptors.h"

std::string Capture(int descriptor, const std::function<void()>& run, bool read_only)
{
    // One file for each process, as the death tests fork.
    const std::string path = "unit_tests_capture_" + std::to_string(ProcessNumber());
    std::FILE* file = std::fopen(path.c_str(), "w+b");
    EXPECT_NE(file, nullptr);
    if (file == nullptr)
        return {};
    if (read_only) {
        std::fclose(file);
        file = std::fopen(path.c_str(), "rb");
        EXPECT_NE(file, nullptr);
        if (file == nullptr)
            return {};
    }
    // Gone from the folder at once where the system allows it (not on
    // Windows), so that a death test's child, which ends inside run, leaves
    // no file behind.
    const bool removed = std::remove(path.c_str()) == 0;
    std::fflush(stdout);
    std::fflush(stderr);
    const int saved = CopyDescriptor(descriptor);
    PointDescriptor(DescriptorOf(file), descriptor);
    run();
    PointDescriptor(saved, descriptor);
    CloseDescriptor(saved);
    std::string written;
    EXPECT_EQ(std::fseek(file, 0, SEEK_SET), 0);
    for (int c; (c = std::fgetc(file)) != EOF;)
        written += static_cast<char>(c);
    std::fclose(file);
    if (!removed)
        std::remove(path.c_str());
    return written;
}
