// Fails when the library that is loaded has another version than the headers it was built with.

#include "core/ovversion.h"

#include <cstdio>
#include <cstring>

static_assert(OV_VERSION >= OV_VERSION_CHECK(1, 0, 0), "the version macros make one comparable number");

int main()
{
    std::printf("headers %s, library %s\n", OV_VERSION_STR, Ov::version());
    return std::strcmp(OV_VERSION_STR, Ov::version()) == 0 ? 0 : 1;
}
