// localip: shows, call by call, how this computer finds its own IPv4
// address, then waits for Enter. A console read or write that fails ends
// the run where it happens, with the failure report and status 1.
#include "address_query.h"
#include "console.h"
#include "std_streams.h"

int main()
{
    PrepareStdStreams();
    WriteLine(
        "An example program get the IP address of this computer. Used wsock32.dll.");
    WriteLine("");
    WriteLine("Called function: returned result");
    WriteLine("");
    ResultText result{};
    QueryLocalAddress(result);
    WriteLine(result.View());
    WriteLine("");
    WriteLine("Press enter to exit");
    ReadLine();
    return 0;
}
