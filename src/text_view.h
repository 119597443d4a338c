// Slices of a text, with their bounds checked by the program itself: a
// slice past the end is cut off at the end. The C++ library's own checked
// members (remove_prefix and the like) would, in a build with its
// assertions on, call an assertion routine of the C++ run-time library,
// which the program does without.
#ifndef LOCALIP_TEXT_VIEW_H
#define LOCALIP_TEXT_VIEW_H

#include <cstddef>
#include <string_view>

// The text from at on; empty when at is at or past its end.
inline std::string_view TextAfter(std::string_view text, std::size_t at)
{
    const std::size_t from = at < text.size() ? at : text.size();
    return {text.data() + from, text.size() - from};
}

// The text up to its NUL byte, or its first most bytes: counted here, in a
// loop that stops at either, rather than by the C library.
inline std::string_view TextOf(const char* text, std::size_t most)
{
    std::size_t size = 0;
    while (size < most && text[size] != '\0')
        ++size;
    return {text, size};
}

// The first length bytes of the text, or all of it when it is shorter.
inline std::string_view TextBefore(std::string_view text, std::size_t length)
{
    return {text.data(), length < text.size() ? length : text.size()};
}

#endif
