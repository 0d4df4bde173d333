#include <cstdio>

// The window host arrives with the runtime's host layer; until then the
// executable only reports that it was built.
int main()
{
    std::puts("brovela: no window host yet");
    return 0;
}
