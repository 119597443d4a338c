// The C library's descriptors as the capture of a stream uses them, one
// implementation for each platform: POSIX's calls, or the C library's
// own names for them on Windows.
#ifndef LOCALIP_TESTS_DESCRIPTORS_H
#define LOCALIP_TESTS_DESCRIPTORS_H

#include <cstdio>

// The descriptors of standard output and error, the same numbers on
// every system.
constexpr int kStdOutput = 1;
constexpr int kStdError = 2;

// The descriptor of an open file.
int DescriptorOf(std::FILE* file);

// A new descriptor for what descriptor refers to (dup).
int CopyDescriptor(int descriptor);

// Makes target refer to what source refers to (dup2).
void PointDescriptor(int source, int target);

void CloseDescriptor(int descriptor);

// This process's number, which tells the processes of a test apart.
int ProcessNumber();

#endif
