// Text in a buffer of fixed size, kept where its owner keeps it (on the
// stack, most often): the program builds its lines, its result and its
// failure report in such buffers, so that it takes nothing from the heap.
#ifndef LOCALIP_FIXED_TEXT_H
#define LOCALIP_FIXED_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

template <std::size_t Capacity>
struct FixedText {
    char data[Capacity];
    std::size_t size;

    // Appends as much of text as there is room for; gives how much that was.
    std::size_t Append(std::string_view text)
    {
        const std::size_t room = Capacity - size;
        const std::size_t taken = text.size() < room ? text.size() : room;
        std::char_traits<char>::copy(data + size, text.data(), taken);
        size += taken;
        return taken;
    }

    // The text so far; only for a buffer that outlives the view.
    std::string_view View() const& { return {data, size}; }
    std::string_view View() const&& = delete;
};

#endif
