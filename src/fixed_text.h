// Text in a buffer of fixed size, kept where its owner keeps it (on the
// stack, most often): the program builds its lines, its result and its
// failure report in such buffers, so that it takes nothing from the heap.
#ifndef LOCALIP_FIXED_TEXT_H
#define LOCALIP_FIXED_TEXT_H

#include <cstddef>
#include <cstring>
#include <string_view>

// The end of every line that the program writes, on every platform.
constexpr std::string_view kLineEnd = "\r\n";

// Copies size bytes in copies of fixed sizes, which the compiler makes
// moves of its own: 8 bytes a step, the last step ending at the end. A copy
// of any size, or a loop that reads as one, would call the C library,
// which costs more at start than these take.
inline void CopyBytes(char* to, const char* from, std::size_t size)
{
    if (size >= 8) {
        const std::size_t last = size - 8;
        for (std::size_t at = 0;; at += 8) {
            const std::size_t step = at < last ? at : last;
            std::memcpy(to + step, from + step, 8);
            if (step == last)
                return;
        }
    }
    if (size >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + size - 4, from + size - 4, 4);
    } else if (size > 0) {
        to[0] = from[0];
        to[size / 2] = from[size / 2];
        to[size - 1] = from[size - 1];
    }
}

template <std::size_t Capacity>
struct FixedText {
    char data[Capacity];
    std::size_t size;

    // Appends as much of text as there is room for; gives how much that was.
    std::size_t Append(std::string_view text)
    {
        const std::size_t room = Capacity - size;
        const std::size_t taken = text.size() < room ? text.size() : room;
        // Copied by its size, never read up to a null byte.
        // NOLINTNEXTLINE(bugprone-suspicious-stringview-data-usage)
        CopyBytes(data + size, text.data(), taken);
        size += taken;
        return taken;
    }

    // The text so far; only for a buffer that outlives the view.
    std::string_view View() const& { return {data, size}; }
    std::string_view View() const&& = delete;
};

#endif
