// The failure report: its layout, and that making it allocates nothing, so
// that it still serves when memory has run out.
#include <climits>
#include <cstdlib>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "capture.h"
#include "descriptors.h"
#include "failure_report.h"

namespace {

// While set, every allocation through operator new is counted.
bool counting = false;
int allocations = 0;

}  // namespace

void* operator new(std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

// Every other form, so that no allocation comes from another allocator
// than the one these frees return it to (GoogleTest 1.15 allocates with
// the nothrow form, which under AddressSanitizer would otherwise be its own).
void* operator new[](std::size_t size) { return operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (counting)
        ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* memory) noexcept { std::free(memory); }

void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

void operator delete[](void* memory) noexcept { std::free(memory); }

void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

namespace {

// Runs ReportIoFailure with standard error sent to a file; gives what it
// wrote, and how often it allocated.
std::string Report(int error, int& allocated)
{
    return Capture(kStdError, [&] {
        allocations = 0;
        counting = true;
        ReportIoFailure(error, 0xABC);
        counting = false;
        allocated = allocations;
    });
}

TEST(FailureReport, HasItsLayoutAndAllocatesNothing)
{
    struct Case {
        int error;
        const char* second_line;
    };
    // The longest number among them: the report keeps its full stop and
    // its last lines.
    const Case cases[] = {
        {28, "I/O error 28."},
        {0, "I/O error 0."},
        {INT_MIN, "I/O error -2147483648."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second_line);
        int allocated = -1;
        const std::string report = Report(c.error, allocated);
        EXPECT_EQ(allocated, 0);
        const std::string first = "Exception IOError in module ";
        ASSERT_EQ(report.compare(0, first.size(), first), 0) << report;
        const std::size_t line_end = report.find("\r\n");
        ASSERT_NE(line_end, std::string::npos);
        EXPECT_EQ(report.substr(line_end - 13, 13), " at 00000ABC.");
        EXPECT_EQ(report.substr(line_end + 2), std::string(c.second_line) + "\r\n\r\n");
    }
}

}  // namespace
