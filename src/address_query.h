// The walk from nothing to this computer's IPv4 address through the
// classic sockets calls.
#ifndef LOCALIP_ADDRESS_QUERY_H
#define LOCALIP_ADDRESS_QUERY_H

#include "fixed_text.h"

// The query's result line: "inet_ntoa(in_addr): " and a dotted address
// fit with room to spare.
using ResultText = FixedText<64>;

// Starts the sockets library, looks up this host's name and its first IPv4
// address, and writes a trace line to standard output after each step.
// Sets result to "inet_ntoa(in_addr): " and the dotted address, or to
// "No. IP Address" when there is none, and releases the sockets library.
// A trace line that cannot be written ends the run there (see console.h);
// the system then releases the sockets library with the process.
void QueryLocalAddress(ResultText& result);

#endif
