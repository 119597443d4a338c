#include "descriptors.h"

#include <stdio.h>
#include <unistd.h>

#include <cstdio>

int DescriptorOf(std::FILE* file) { return fileno(file); }

int CopyDescriptor(int descriptor) { return dup(descriptor); }

void PointDescriptor(int source, int target) { dup2(source, target); }

void CloseDescriptor(int descriptor) { close(descriptor); }

int ProcessNumber() { return static_cast<int>(getpid()); }
