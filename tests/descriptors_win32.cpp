// The C library's descriptors under Windows' own names (MSVC's C library
// and MinGW-w64's declare the POSIX ones as deprecated, or not at all).
#include "descriptors.h"

#include <io.h>
#include <process.h>
#include <stdio.h>

#include <cstdio>

int DescriptorOf(std::FILE* file) { return _fileno(file); }

int CopyDescriptor(int descriptor) { return _dup(descriptor); }

void PointDescriptor(int source, int target) { _dup2(source, target); }

void CloseDescriptor(int descriptor) { _close(descriptor); }

int ProcessNumber() { return _getpid(); }
